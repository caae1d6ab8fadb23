// The technician screen: the employees who handle refrigerant and their
// certification (table 7, form "CERTIFY"). A renamed technician reaches the
// job usage records and physical inventories that name them.
#pragma once

#include "domain/reference_copies.h"

namespace kelvo {

// Main menu item 8. Returns 0 when the user leaves, -1 after a data error.
int RunTechnicians();


}  // namespace kelvo
