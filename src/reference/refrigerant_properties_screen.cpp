/*
 * Builds the refrigerant properties screen and runs it over the caller's open tables, searching
 * and picking by refrigerant type. A save needs a type and an ozone-depleting class of "1", "2" or
 * empty. When a type is given, the defaults carry it and the F1 keystroke is queued before the
 * loop starts. The loop therefore opens in Add mode with that type already filled in.
 */
#include "reference/refrigerant_properties_screen.h"

#include <string>

#include "data_screens/maintenance/maintenance.h"
#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "fields/form_fields.h"
#include "screen/input.h"

namespace kelvo {
namespace {

namespace f = fields::GWP;

constexpr std::string_view kTypeRequired = "You must enter a refrigerant type";

MaintenanceModule MakeModule(const std::string& type) {
  MaintenanceModule m;
  m.table = kRefrigerantProperties;
  m.form_name = f::kFormName;
  m.help_page = 24;
  m.memory = &ScreenMemory(ScreenId::kRefrigerantProperties);
  m.within_caller = true;
  m.duplicate_message = "This refrigerant type is already on file";
  SearchOrder by_type;
  by_type.index = 1;
  by_type.first_field = f::REFTYPE;
  by_type.fields = {f::REFTYPE};
  by_type.pick_field = f::REFTYPE;
  by_type.pick = {kRefrigerantProperties, f::REFTYPE};
  m.search_orders = {by_type};
  // Add and Browse: the types of the refrigerant file.
  m.pick_lists = {{.field = f::REFTYPE, .table = kRefrigerants, .table_field = 1}};
  m.label_hints = {{.field = f::REFTYPE, .row = 5, .left = 12, .right = 28}};
  m.save_checks = {Required(f::REFTYPE, std::string(kTypeRequired)), Check([](MaintenanceVisit& v) {
                     std::string ods = v.FieldValue(f::ODSCLASS);
                     // The class is compared exactly as read, so anything other than an empty
                     // value, "1" or "2" is refused.
                     if (ods.empty() || ods == "1" || ods == "2") return Verdict::Pass();
                     return Verdict::Refuse("Ozone-depleting class must be 1, 2 or blank", f::ODSCLASS);
                   })};
  m.blank_search = Refusal{std::string(kTypeRequired), f::REFTYPE};
  // The HFC flag starts as N. The type starts as the one asked for, or empty when none was given.
  m.defaults = {{f::HFC, "N"}, {f::REFTYPE, type}};
  return m;
}

}  // namespace

int EditRefrigerantProperties(std::string_view type) {
  MaintenanceModule module = MakeModule(std::string(type));
  // Asked for a type: its record is added at once (F1).
  if (!type.empty()) StuffKeys(std::string("\0;", 2));
  return RunMaintenance(module);
}

}  // namespace kelvo
