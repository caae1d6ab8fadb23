/*
 * Builds the vendor screen and runs it through the shared maintenance loop. It has one search
 * order by name, needs a name to save or search, and hands changed vendors to the records that
 * copy them.
 */
#include "reference/vendors.h"

#include "data_screens/maintenance/maintenance.h"
#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "domain/reference_copies.h"
#include "fields/form_fields.h"

namespace kelvo {
namespace {

namespace f = fields::VENDOR;

constexpr std::string_view kNameRequired = "You must enter a vendor name";

MaintenanceModule MakeModule() {
  MaintenanceModule m;
  m.table = kVendors;
  m.form_name = f::kFormName;
  m.help_page = 1;
  m.memory = &ScreenMemory(ScreenId::kVendors);
  m.duplicate_message = "This vendor is already on file";
  SearchOrder by_name;
  by_name.index = 1;
  by_name.first_field = f::NAME;
  by_name.fields = {f::NAME};
  by_name.pick_field = f::NAME;
  by_name.pick = {kVendors, f::NAME};
  m.search_orders = {by_name};
  m.save_checks = {Required(f::NAME, std::string(kNameRequired))};
  m.blank_search = Refusal{std::string(kNameRequired), f::NAME};
  // The vendor copy cascade is applied when a vendor changes.
  m.copies_elsewhere = &VendorCopies();
  return m;
}

}  // namespace

int RunVendors() {
  MaintenanceModule module = MakeModule();
  return RunMaintenance(module);
}

}  // namespace kelvo
