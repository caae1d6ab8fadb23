// The report menu of the main menu: twelve reports in two columns; the
// last report chosen stays highlighted for the whole program run.
#pragma once

namespace kelvo {

// Runs the menu until the user leaves it with Esc.
void RunReportMenu();
// Forgets the remembered selection (tests).
void ResetReportMenu();

}  // namespace kelvo
