// The disposal screen (table 3, form "DISPOSAL"): refrigerant handed over
// to a vendor, taken off the refrigerant's level.
#pragma once

namespace kelvo {

// Main menu item 4. Returns 0 when the user leaves, -1 after a data error.
int RunDisposals();

}  // namespace kelvo
