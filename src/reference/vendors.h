// The vendor screen: the suppliers of refrigerant and the firms that take
// it back (table 6, form "VENDOR"). A changed vendor reaches the
// refrigerants and the acquisitions and disposals that copy it.
#pragma once

#include "domain/reference_copies.h"

namespace kelvo {

// Main menu item 6. Returns 0 when the user leaves, -1 after a data error.
int RunVendors();


}  // namespace kelvo
