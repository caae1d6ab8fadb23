// The modules the main menu calls, by item number.
#pragma once

namespace kelvo {

// Runs main menu item 1..13. Returns 0 to go back to the menu; any other
// value ends the program (a data error in the module).
int RunMenuChoice(int choice);

}  // namespace kelvo
