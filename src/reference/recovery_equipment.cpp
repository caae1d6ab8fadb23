#include "reference/recovery_equipment.h"

#include "data_screens/maintenance/maintenance.h"
#include "datastore/catalogue.h"
#include "screen/toolbox.h"

namespace kelvo {
namespace {

// Field numbers of the equipment form and table. The identification,
// model number and serial number together are the unique key.
constexpr int kNameField = 1;
constexpr int kCertifiedByField = 15;  // a vendor name
constexpr int kVendorNameField = 1;    // in the vendor table

// The label of the certifying vendor (row 21, columns 15 to 23) doubles
// as the hint that F8 lists the vendors.
constexpr int kHintRow = 21, kHintFirst = 15, kHintLast = 23;

constexpr std::string_view kNameRequired = "You must enter an equipment name";

ModuleMemory g_memory;

void PaintHint(MaintenanceVisit& visit, bool highlighted) {
  PaintAttr(kHintRow, kHintFirst, kHintRow, kHintLast, highlighted ? visit.HighlightAttr() : visit.NormalAttr());
}

MaintenanceModule MakeModule() {
  MaintenanceModule m;
  m.table = kRecoveryEquipment;
  m.form_name = "EQUIP";
  m.help_page = 1;
  m.memory = &g_memory;
  m.duplicate_message = "This equipment is already on file";
  m.support_files_message = "Unable to locate support files";
  SearchOrder by_name;
  by_name.index = 1;
  by_name.first_field = kNameField;
  by_name.fields = {kNameField};
  by_name.pick_field = kAnyField;  // in Search mode F8 lists the equipment from any field
  by_name.pick = {kRecoveryEquipment, kNameField};
  m.search_orders = {by_name};
  m.save_checks = [](MaintenanceVisit& v) {
    if (!v.FieldBlank(kNameField)) return true;
    v.Refuse(kNameRequired, kNameField);
    return false;
  };
  m.blank_search = [](MaintenanceVisit& v) { v.Refuse(kNameRequired, kNameField); };
  // The chosen vendor goes into the field and the cursor back to the
  // identification.
  m.pick_list = [](MaintenanceVisit&, int field) -> std::optional<PickListSpec> {
    if (field != kCertifiedByField) return std::nullopt;
    return PickListSpec{kVendors, kVendorNameField, kNameField};
  };
  m.field_entered = [](MaintenanceVisit& v, int field) {
    if (field == kCertifiedByField && v.Mode() == mode::kAdd) PaintHint(v, true);
  };
  m.field_left = [](MaintenanceVisit& v, int field) {
    if (field == kCertifiedByField) PaintHint(v, false);
  };
  m.mode_entered = [](MaintenanceVisit& v) { PaintHint(v, false); };
  m.after_save = [](MaintenanceVisit& v) {
    PaintHint(v, false);
    return true;
  };
  return m;
}

}  // namespace

void ForgetRecoveryEquipmentScreen() { g_memory = ModuleMemory{}; }

int RunRecoveryEquipment() {
  MaintenanceModule module = MakeModule();
  return RunMaintenance(module);
}

}  // namespace kelvo
