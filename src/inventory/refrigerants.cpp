#include "inventory/refrigerants.h"

#include "data_screens/maintenance/maintenance.h"
#include "datastore/catalogue.h"
#include "datastore/copy_cascade.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "screen/toolbox.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

// Field numbers of the refrigerant form and table.
constexpr int kTypeField = 1;
constexpr int kVendorField = 8;
constexpr int kVendorPhoneField = 9;
constexpr int kLevelField = 10;

constexpr int kVendorNameField = 1;   // in the vendor table
constexpr int kVendorPhone = 7;

// The hint beside the vendor field (row 14) tells about F8 while the cursor
// is there in Add mode.
constexpr int kHintRow = 14;

// Every transaction table names the refrigerant type; a renamed type is
// carried into them and a deleted type takes its transactions with it. A
// failure ends the work on that table without being reported.
const CopyCascade kTypeCopies{
    kRefrigerants,
    CopyMatch::kExact,
    true,
    {
        {kAcquisitions, 2, {{3, kTypeField}}},
        {kDisposals, 2, {{3, kTypeField}}},
        {kJobUsage, 3, {{11, kTypeField}}},
        {kPhysicalInventories, 2, {{2, kTypeField}}},
    },
};

ModuleMemory g_memory;

// Fills the supplier's telephone from the vendor table when the typed name
// is on file; an unknown name leaves the telephone as it was.
void FillSupplierPhone(MaintenanceVisit& visit) {
  std::string name = visit.FieldValue(kVendorField);
  if (IsBlank(name)) return;
  std::string probe = RecordWithField(kVendors, kVendorNameField, name);
  if (IsError()) return;
  SeekRecord(kVendors, probe);
  if (ErrorCode() == err::kIndexEnd) {
    SetError(0);
    return;
  }
  if (IsError()) return;
  std::string vendor = ReadCurrent(kVendors);
  if (IsError()) return;
  std::string found = TrimRight(RecordField(kVendors, vendor, kVendorNameField));
  if (UpperCase(found) != UpperCase(TrimRight(name))) return;
  std::string digits = PadRight(RecordField(kVendors, vendor, kVendorPhone), 10);
  if (IsError()) return;
  visit.SetFieldText(kVendorPhoneField, "(" + digits.substr(0, 3) + ") " + digits.substr(3, 3) + "-" +
                                            digits.substr(6, 4));
}

// The vendor label (row 14, columns 7 to 22) doubles as the hint that F8
// lists the vendors.
void PaintHint(MaintenanceVisit& visit, bool highlighted) {
  PaintAttr(kHintRow, 7, kHintRow, 22, highlighted ? visit.HighlightAttr() : visit.NormalAttr());
}

MaintenanceModule MakeModule() {
  MaintenanceModule m;
  m.table = kRefrigerants;
  m.form_name = "KELVO";
  m.help_page = 1;
  m.memory = &g_memory;
  m.duplicate_message = "Refrigerant type specified is already on file";
  SearchOrder by_type;
  by_type.index = 1;
  by_type.first_field = kTypeField;
  by_type.fields = {kTypeField};
  by_type.pick_field = kTypeField;
  by_type.pick = {kRefrigerants, kTypeField};
  m.search_orders = {by_type};

  m.put_defaults = [](MaintenanceVisit& v) { v.SetFieldText(kLevelField, "0.00"); };
  m.save_checks = [](MaintenanceVisit& v) {
    if (v.FieldBlank(kTypeField)) {
      v.Refuse("You must enter a refrigerant type", kTypeField);
      return false;
    }
    FillSupplierPhone(v);
    return !IsError();
  };
  m.blank_search = [](MaintenanceVisit& v) { v.Refuse("You must enter a refrigerant type", kTypeField); };
  m.pick_list = [](MaintenanceVisit&, int field) -> std::optional<PickListSpec> {
    if (field == kVendorField) return PickListSpec{kVendors, kVendorNameField};
    return std::nullopt;
  };
  m.field_entered = [](MaintenanceVisit& v, int field) {
    if (field == kVendorField && v.Mode() == mode::kAdd) PaintHint(v, true);
  };
  m.field_left = [](MaintenanceVisit& v, int field) {
    if (field != kVendorField) return;
    PaintHint(v, false);
    if (v.Mode() != mode::kSearch) FillSupplierPhone(v);
    SetError(0);  // an unreadable vendor is not this screen's error
  };
  // A mode change or a save can take the cursor out of the vendor field
  // without a field move: the hint goes back to normal then too.
  m.mode_entered = [](MaintenanceVisit& v) { PaintHint(v, false); };
  m.after_save = [](MaintenanceVisit& v) {
    PaintHint(v, false);
    if (v.Mode() == mode::kAdd) return true;
    CarryChanges(kTypeCopies, v.RecordBeforeSave(), v.Memory().record);
    return true;
  };
  m.after_delete = [](MaintenanceVisit& v) {
    DeleteCopies(kTypeCopies, v.Memory().record);
    return true;
  };
  return m;
}

}  // namespace

void RenameTypeInTransactions(const std::string& old_type, const std::string& new_type) {
  std::string before = RecordWithField(kRefrigerants, kTypeField, old_type);
  std::string after = RecordWithField(kRefrigerants, kTypeField, new_type);
  if (!IsError()) CarryChanges(kTypeCopies, before, after);
  SetError(0);
}

void DeleteTypeFromTransactions(const std::string& type) {
  std::string record = RecordWithField(kRefrigerants, kTypeField, type);
  if (!IsError()) DeleteCopies(kTypeCopies, record);
  SetError(0);
}

void ForgetRefrigerantScreen() { g_memory = ModuleMemory{}; }

int RunRefrigerants() {
  MaintenanceModule module = MakeModule();
  return RunMaintenance(module);
}

}  // namespace kelvo
