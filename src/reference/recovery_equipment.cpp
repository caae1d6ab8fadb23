#include "reference/recovery_equipment.h"

#include "data_screens/maintenance/maintenance.h"
#include "datastore/catalogue.h"

namespace kelvo {
namespace {

// Field numbers of the equipment form and table. The identification,
// model number and serial number together are the unique key.
constexpr int kNameField = 1;
constexpr int kCertifiedByField = 15;  // a vendor name
constexpr int kVendorNameField = 1;    // in the vendor table

constexpr std::string_view kNameRequired = "You must enter an equipment name";

ModuleMemory g_memory;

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
  m.save_checks = {Required(kNameField, std::string(kNameRequired))};
  m.blank_search = Refusal{std::string(kNameRequired), kNameField};
  // The chosen vendor goes into the field and the cursor back to the
  // identification.
  m.pick_lists = {
      {.field = kCertifiedByField, .table = kVendors, .table_field = kVendorNameField, .then_field = kNameField}};
  // The label of the certifying vendor (row 21, columns 15 to 23) doubles
  // as the hint that F8 lists the vendors.
  m.label_hints = {{.field = kCertifiedByField, .row = 21, .left = 15, .right = 23}};
  return m;
}

}  // namespace

void ForgetRecoveryEquipmentScreen() { g_memory = ModuleMemory{}; }

int RunRecoveryEquipment() {
  MaintenanceModule module = MakeModule();
  return RunMaintenance(module);
}

}  // namespace kelvo
