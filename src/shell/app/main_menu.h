// The main menu: draws the whole screen, runs the menu driver with the
// status-bar buttons and Alt-H, and returns the chosen item (1..13) or -1.
#pragma once

namespace kelvo {

// choice: in, the item highlighted on entry (0 = the first); out, the item
// chosen or -1 for Esc.
void MainMenu(int& choice);

// Shows a help page of "KELVO.HLP" in a window (Alt-H), or paints it as the
// whole screen without waiting (the exit page).
void ShowHelpPage(int page, bool paint_only);

}  // namespace kelvo
