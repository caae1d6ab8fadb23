/*
 * Builds the description of the certificate table and hands it to the shared maintenance loop,
 * which does the searching, saving and moving between records. Searching and picking go by
 * technician name, and that name is required. A save is refused when the technician is missing
 * from the technician table or the certificate type letter is not an allowed one. When a
 * technician is given, the loop starts on that technician's certificate, and the screen memory is
 * cleared so the loop does not go back to the record shown last.
 */
#include "reference/certificates.h"

#include <string>

#include "core/error_cell.h"
#include "core/text.h"
#include "data_screens/maintenance/maintenance.h"
#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "datastore/record_fields.h"
#include "datastore/record_lookup.h"
#include "datastore/record_ops.h"
#include "fields/form_fields.h"

namespace kelvo {
namespace {

namespace f = fields::CERTX;

constexpr std::string_view kTechRequired = "You must enter a technician's name";

MaintenanceModule MakeModule(const std::string& technician) {
  MaintenanceModule m;
  m.table = kCertificates;
  m.form_name = f::kFormName;
  m.help_page = 25;
  m.memory = &ScreenMemory(ScreenId::kCertificates);
  m.within_caller = true;
  m.duplicate_message = "This technician's certificate is already on file";
  SearchOrder by_tech;
  by_tech.index = 1;
  by_tech.first_field = f::TECH;
  by_tech.fields = {f::TECH};
  by_tech.pick_field = f::TECH;
  by_tech.pick = {kCertificates, f::TECH};
  m.search_orders = {by_tech};
  m.pick_lists = {{.field = f::TECH, .table = kTechnicians, .table_field = fields::CERTIFY::NAME}};
  m.label_hints = {{.field = f::TECH, .row = 5, .left = 18, .right = 28}};
  m.save_checks = {Required(f::TECH, std::string(kTechRequired)), Check([](MaintenanceVisit& v) {
                     bool on_file = RecordOnFile(kTechnicians, fields::CERTIFY::NAME, v.FieldValue(f::TECH));
                     // The error cell is checked before the result is used, so a failed lookup is
                     // not taken for a technician who is absent.
                     if (IsError()) return Verdict::DataError();
                     if (!on_file) return Verdict::Refuse("Technician specified is not on file", f::TECH);
                     // One letter: 1, 2 or 3 for types I to III, U universal, M motor-vehicle.
                     std::string type = UpperCase(v.FieldValue(f::CERTTYPE));
                     // A blank type passes. Otherwise only the first letter is checked, so "UX"
                     // passes as U and "4" is refused.
                     if (type.empty() || std::string_view("123UM").find(type[0]) != std::string_view::npos)
                       return Verdict::Pass();
                     return Verdict::Refuse("Certificate type must be 1, 2, 3 (types I to III), U or M", f::CERTTYPE);
                   })};
  // A search with the name blank is refused with the same message as a save.
  m.blank_search = Refusal{std::string(kTechRequired), f::TECH};
  if (!technician.empty())
    m.first_record = [technician](MaintenanceVisit&) { return RecordWithField(kCertificates, f::TECH, technician); };
  return m;
}

}  // namespace

int EditCertificates(std::string_view technician) {
  // Trailing blanks are cut from the name before the module is built, so an all-blank name leaves
  // first_record unset.
  MaintenanceModule module = MakeModule(std::string(TrimRight(technician)));
  // Opened for a technician: that certificate, not the one shown last time.
  if (!module.first_record) return RunMaintenance(module);
  ScreenMemory(ScreenId::kCertificates).visited = false;
  return RunMaintenance(module);
}

}  // namespace kelvo
