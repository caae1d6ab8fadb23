#include "shell/app/entry_modules.h"

#include "inventory/refrigerants.h"
#include "reports/report_menu.h"

namespace kelvo {

int RunMenuChoice(int choice) {
  switch (choice) {
    case 1:
      return RunRefrigerants();
    case 10:
      RunReportMenu();
      return 0;
    default:
      // Modules not yet part of the program return to the menu at once.
      return 0;
  }
}

}  // namespace kelvo
