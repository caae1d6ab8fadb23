/*
 * Sends every help page request to KELVO.HLP through the shared help viewer.
 */
#include "shell/app/main_menu.h"
#include "shell/ui/help_viewer.h"

namespace kelvo {

void ShowHelpPage(int page, bool paint_only) { ShowHelp("KELVO.HLP", page, 0, 0, paint_only); }

}  // namespace kelvo
