#include "reference/recovery_equipment.h"

#include "data_screens/maintenance/maintenance.h"
#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "fields/form_fields.h"

namespace kelvo {
namespace {

// The equipment form's fields are the table's. The identification, model
// number and serial number together are the unique key.
namespace f = fields::EQUIP;

constexpr std::string_view kNameRequired = "You must enter an equipment name";

MaintenanceModule MakeModule() {
  MaintenanceModule m;
  m.table = kRecoveryEquipment;
  m.form_name = f::kFormName;
  m.help_page = 1;
  m.memory = &ScreenMemory(ScreenId::kRecoveryEquipment);
  m.duplicate_message = "This equipment is already on file";
  m.support_files_message = "Unable to locate support files";
  SearchOrder by_name;
  by_name.index = 1;
  by_name.first_field = f::EQUIPID;
  by_name.fields = {f::EQUIPID};
  by_name.pick_field = kAnyField;  // in Search mode F8 lists the equipment from any field
  by_name.pick = {kRecoveryEquipment, f::EQUIPID};
  m.search_orders = {by_name};
  m.save_checks = {Required(f::EQUIPID, std::string(kNameRequired))};
  m.blank_search = Refusal{std::string(kNameRequired), f::EQUIPID};
  // The chosen vendor goes into the field and the cursor back to the
  // identification.
  m.pick_lists = {
      {.field = f::CERTBY, .table = kVendors, .table_field = fields::VENDOR::NAME, .then_field = f::EQUIPID}};
  // The label of the certifying vendor (row 21, columns 15 to 23) doubles
  // as the hint that F8 lists the vendors.
  m.label_hints = {{.field = f::CERTBY, .row = 21, .left = 15, .right = 23}};
  return m;
}

}  // namespace

int RunRecoveryEquipment() {
  MaintenanceModule module = MakeModule();
  return RunMaintenance(module);
}

}  // namespace kelvo
