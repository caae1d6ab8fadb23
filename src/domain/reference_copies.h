// The copies of reference data that other records hold: which tables copy
// a vendor's, a customer's or a technician's fields, found how, compared
// how. A rename or a change carries into them (datastore/copy_cascade.h);
// the sample generator writes them alike.
#pragma once

#include "datastore/copy_cascade.h"

namespace kelvo {

// The refrigerants and the acquisitions and disposals that copy a vendor's
// name, address and telephone.
const CopyCascade& VendorCopies();
// The job usage records that copy a customer's name and address, and the
// appliances that name their customer.
const CopyCascade& CustomerCopies();
// The job usage and physical inventory records, the appliances' service
// events and the certificate records that name a technician.
const CopyCascade& TechnicianCopies();

}  // namespace kelvo
