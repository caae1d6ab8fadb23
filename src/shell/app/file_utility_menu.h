// The File Utility Menu (main menu item 11): archive, restore, compress and
// re-index. It opens on the tool chosen last and comes back after each
// tool until Esc.
#pragma once

namespace kelvo {

void FileUtilityMenu();

// Forgets the tool chosen last (a new run of the program; tests).
void ResetFileUtilityMenu();

}  // namespace kelvo
