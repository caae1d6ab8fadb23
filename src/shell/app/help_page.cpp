#include "shell/app/main_menu.h"

namespace kelvo {

void ShowHelpPage(int /*page*/, bool /*paint_only*/) {}

}  // namespace kelvo
