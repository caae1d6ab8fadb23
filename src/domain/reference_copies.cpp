#include "domain/reference_copies.h"

#include "datastore/catalogue.h"
#include "fields/form_fields.h"

namespace kelvo {
namespace {

namespace vendor = fields::VENDOR;
namespace customer = fields::CUSTOMER;
namespace move = fields::AQUISIT;
static_assert(move::PHONE == fields::DISPOSAL::PHONE);
constexpr int kTechnicianNameField = fields::CERTIFY::NAME;

// A refrigerant names its usual vendor with that vendor's telephone;
// acquisitions and disposals copy the name, address and telephone. The
// copies are compared without regard to letter case and walked in vendor
// order up to the first record that holds something else.
constexpr std::initializer_list<FieldCopy> kTransactionCopies = {
    {move::VENDOR, vendor::NAME}, {move::ADDRESS1, vendor::ADDRESS1}, {move::ADDRESS2, vendor::ADDRESS2},
    {move::CITY, vendor::CITY},   {move::STATE, vendor::STATE},       {move::ZIP, vendor::ZIP},
    {move::PHONE, vendor::PHONE1}};
const CopyCascade kVendorCopies{
    kVendors,
    CopyMatch::kExact,
    false,
    {
        {kRefrigerants,
         2,
         {{fields::KELVO::VENDOR, vendor::NAME}, {fields::KELVO::VENDPHON, vendor::PHONE1}},
         CopyMatch::kIgnoreCase,
         CopyWalk::kUntilDifferent},
        {kAcquisitions, 3, kTransactionCopies, CopyMatch::kIgnoreCase, CopyWalk::kUntilDifferent},
        {kDisposals, 3, kTransactionCopies, CopyMatch::kIgnoreCase, CopyWalk::kUntilDifferent},
    },
};

// Job usage copies the customer's name, address and telephone, an
// appliance its owner's name. They are
// walked in customer order (index 2) from the first record of the old name
// up to the first record whose copy differs from the old customer in any
// way.
const CopyCascade kCustomerCopies{
    kCustomers,
    CopyMatch::kExact,
    false,
    {
        {kJobUsage,
         2,
         {{fields::USAGE::CUSTOMER, customer::NAME},
          {fields::USAGE::ADDRESS1, customer::ADDRESS1},
          {fields::USAGE::ADDRESS2, customer::ADDRESS2},
          {fields::USAGE::CITY, customer::CITY},
          {fields::USAGE::STATE, customer::STATE},
          {fields::USAGE::ZIP, customer::ZIP},
          {fields::USAGE::PHONE, customer::PHONE}},
         CopyMatch::kExact,
         CopyWalk::kUntilDifferent},
        // An appliance names its owner: every appliance of the old name
        // follows a rename (customer order, index 2).
        {kAppliances, 2, {{fields::APPLIANC::CUSTOMER, customer::NAME}}, CopyMatch::kExact, CopyWalk::kEveryMatch},
    },
};

// Job usage (no index on the technician: every record is examined) and
// physical inventories (index 3, technician and type) name the technician
// in their technician field. Only a copy of exactly the old name is
// renamed, and a change of letter case alone renames nothing.
const CopyCascade kTechnicianCopies{
    kTechnicians,
    CopyMatch::kIgnoreCase,
    false,
    {
        {kJobUsage, 0, {{fields::USAGE::TECH, kTechnicianNameField}}},
        {kPhysicalInventories, 3, {{fields::PHYSINVE::TECH, kTechnicianNameField}}},
        // The service events of the appliances (no index on the
        // technician) and the technician's certificate record.
        {kServiceEvents, 0, {{fields::APSERV::TECH, kTechnicianNameField}}},
        {kCertificates, 1, {{fields::CERTX::TECH, kTechnicianNameField}}},
    },
};

}  // namespace

const CopyCascade& VendorCopies() { return kVendorCopies; }
const CopyCascade& CustomerCopies() { return kCustomerCopies; }
const CopyCascade& TechnicianCopies() { return kTechnicianCopies; }

}  // namespace kelvo
