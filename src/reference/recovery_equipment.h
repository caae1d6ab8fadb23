// The recovery equipment screen: the refrigerant recovery and recycling
// machines with their purchase and certification data (table 10, form
// "EQUIP"). Nothing else copies them.
#pragma once

namespace kelvo {

// Main menu item 9. Returns 0 when the user leaves, -1 after a data error.
int RunRecoveryEquipment();


}  // namespace kelvo
