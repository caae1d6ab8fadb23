// The customer screen: the customers for whom jobs are done (table 5, form
// "CUSTOMER"), searched by name or by contract number. A changed customer
// reaches the job usage records that copy its name, address and telephone.
#pragma once

#include "domain/reference_copies.h"

namespace kelvo {

// Main menu item 7. Returns 0 when the user leaves, -1 after a data error.
int RunCustomers();


}  // namespace kelvo
