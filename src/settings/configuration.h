// The configuration screen: the single configuration record (table 9, form
// "CONFIG") with the company's details and the printer settings every
// report uses. F8 on the printer field lists the printer definitions, Alt-P
// opens them.
#pragma once

namespace kelvo {

// Main menu item 12, and the first run. Returns 0 when the user leaves
// (F10 after saving, or Esc), -1 after a data error.
int ConfigureProgram();

}  // namespace kelvo
