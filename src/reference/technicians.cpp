#include "reference/technicians.h"

#include "data_screens/maintenance/maintenance.h"
#include "datastore/catalogue.h"
#include "domain/reference_copies.h"

namespace kelvo {
namespace {

constexpr int kNameField = 1;

constexpr std::string_view kNameRequired = "You must enter an employee's name";

ModuleMemory g_memory;

MaintenanceModule MakeModule() {
  MaintenanceModule m;
  m.table = kTechnicians;
  m.form_name = "CERTIFY";
  m.help_page = 1;
  m.memory = &g_memory;
  m.duplicate_message = "This technician is already on file";
  m.support_files_message = "Unable to locate support files";
  SearchOrder by_name;
  by_name.index = 1;
  by_name.first_field = kNameField;
  by_name.fields = {kNameField};
  by_name.pick_field = kNameField;
  by_name.pick = {kTechnicians, kNameField};
  m.search_orders = {by_name};
  m.save_checks = {Required(kNameField, std::string(kNameRequired))};
  m.blank_search = Refusal{std::string(kNameRequired), kNameField};
  m.copies_elsewhere = &TechnicianCopies();
  return m;
}

}  // namespace

void ForgetTechnicianScreen() { g_memory = ModuleMemory{}; }

int RunTechnicians() {
  MaintenanceModule module = MakeModule();
  return RunMaintenance(module);
}

}  // namespace kelvo
