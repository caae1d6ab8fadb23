// The physical inventory screen (table 8, form "PHYSINVE"): a count of one
// refrigerant on one date. Saving it sets the level to the count and
// closes the refrigerant's transactions dated on or before it; only the
// newest count of a refrigerant can be changed or deleted.
#pragma once

namespace kelvo {

// Main menu item 5. Returns 0 when the user leaves, -1 after a data error.
int RunPhysicalInventory();

}  // namespace kelvo
