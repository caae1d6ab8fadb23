#include "reference/vendors.h"

#include "data_screens/maintenance/maintenance.h"
#include "datastore/catalogue.h"
#include "domain/reference_copies.h"

namespace kelvo {
namespace {

// Field numbers of the vendor form and table.
constexpr int kNameField = 1;

constexpr std::string_view kNameRequired = "You must enter a vendor name";

ModuleMemory g_memory;

MaintenanceModule MakeModule() {
  MaintenanceModule m;
  m.table = kVendors;
  m.form_name = "VENDOR";
  m.help_page = 1;
  m.memory = &g_memory;
  m.duplicate_message = "This vendor is already on file";
  SearchOrder by_name;
  by_name.index = 1;
  by_name.first_field = kNameField;
  by_name.fields = {kNameField};
  by_name.pick_field = kNameField;
  by_name.pick = {kVendors, kNameField};
  m.search_orders = {by_name};
  m.save_checks = {Required(kNameField, std::string(kNameRequired))};
  m.blank_search = Refusal{std::string(kNameRequired), kNameField};
  m.copies_elsewhere = &VendorCopies();
  return m;
}

}  // namespace

void ForgetVendorScreen() { g_memory = ModuleMemory{}; }

int RunVendors() {
  MaintenanceModule module = MakeModule();
  return RunMaintenance(module);
}

}  // namespace kelvo
