#include "reference/vendors.h"

#include "data_screens/maintenance/maintenance.h"
#include "datastore/catalogue.h"

namespace kelvo {
namespace {

// Field numbers of the vendor form and table.
constexpr int kNameField = 1;
constexpr int kPhone1Field = 7;

// A refrigerant names its usual vendor (field 8) with that vendor's
// telephone (field 9); acquisitions and disposals copy the name, address
// and telephone (fields 5 to 11 from vendor fields 1 to 7). The copies are
// compared without regard to letter case and walked in vendor order up to
// the first record that holds something else.
constexpr std::initializer_list<FieldCopy> kTransactionCopies = {{5, 1}, {6, 2}, {7, 3}, {8, 4},
                                                                  {9, 5}, {10, 6}, {11, 7}};
const CopyCascade kVendorCopies{
    kVendors,
    CopyMatch::kExact,
    false,
    {
        {kRefrigerants, 2, {{8, kNameField}, {9, kPhone1Field}}, CopyMatch::kIgnoreCase, CopyWalk::kUntilDifferent},
        {kAcquisitions, 3, kTransactionCopies, CopyMatch::kIgnoreCase, CopyWalk::kUntilDifferent},
        {kDisposals, 3, kTransactionCopies, CopyMatch::kIgnoreCase, CopyWalk::kUntilDifferent},
    },
};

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
  m.copies_elsewhere = &kVendorCopies;
  return m;
}

}  // namespace

const CopyCascade& VendorCopies() { return kVendorCopies; }

void ForgetVendorScreen() { g_memory = ModuleMemory{}; }

int RunVendors() {
  MaintenanceModule module = MakeModule();
  return RunMaintenance(module);
}

}  // namespace kelvo
