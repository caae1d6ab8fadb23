#include "shell/app/entry_modules.h"

#include "inventory/refrigerants.h"

namespace kelvo {

int RunMenuChoice(int choice) {
  switch (choice) {
    case 1:
      return RunRefrigerants();
    default:
      // Modules not yet part of the program return to the menu at once.
      return 0;
  }
}

}  // namespace kelvo
