#include "domain/reference_copies.h"

#include "datastore/catalogue.h"

namespace kelvo {
namespace {

constexpr int kVendorNameField = 1;
constexpr int kVendorPhone1Field = 7;
constexpr int kTechnicianNameField = 1;

// A refrigerant names its usual vendor (field 8) with that vendor's
// telephone (field 9); acquisitions and disposals copy the name, address
// and telephone (fields 5 to 11 from vendor fields 1 to 7). The copies are
// compared without regard to letter case and walked in vendor order up to
// the first record that holds something else.
constexpr std::initializer_list<FieldCopy> kTransactionCopies = {{5, 1}, {6, 2},  {7, 3}, {8, 4},
                                                                 {9, 5}, {10, 6}, {11, 7}};
const CopyCascade kVendorCopies{
    kVendors,
    CopyMatch::kExact,
    false,
    {
        {kRefrigerants,
         2,
         {{8, kVendorNameField}, {9, kVendorPhone1Field}},
         CopyMatch::kIgnoreCase,
         CopyWalk::kUntilDifferent},
        {kAcquisitions, 3, kTransactionCopies, CopyMatch::kIgnoreCase, CopyWalk::kUntilDifferent},
        {kDisposals, 3, kTransactionCopies, CopyMatch::kIgnoreCase, CopyWalk::kUntilDifferent},
    },
};

// Job usage fields 4 to 10 copy customer fields 1 to 7. They are walked in
// customer order (index 2) from the first record of the old name up to the
// first record whose copy differs from the old customer in any way.
const CopyCascade kCustomerCopies{
    kCustomers,
    CopyMatch::kExact,
    false,
    {
        {kJobUsage,
         2,
         {{4, 1}, {5, 2}, {6, 3}, {7, 4}, {8, 5}, {9, 6}, {10, 7}},
         CopyMatch::kExact,
         CopyWalk::kUntilDifferent},
    },
};

// Job usage (no index on the technician: every record is examined) and
// physical inventories (index 3, technician and type) name the technician
// in their field 3. Only a copy of exactly the old name is renamed, and a
// change of letter case alone renames nothing.
const CopyCascade kTechnicianCopies{
    kTechnicians,
    CopyMatch::kIgnoreCase,
    false,
    {
        {kJobUsage, 0, {{3, kTechnicianNameField}}},
        {kPhysicalInventories, 3, {{3, kTechnicianNameField}}},
    },
};

}  // namespace

const CopyCascade& VendorCopies() { return kVendorCopies; }
const CopyCascade& CustomerCopies() { return kCustomerCopies; }
const CopyCascade& TechnicianCopies() { return kTechnicianCopies; }

}  // namespace kelvo
