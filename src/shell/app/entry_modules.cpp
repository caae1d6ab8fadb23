#include "shell/app/entry_modules.h"

namespace kelvo {

int RunMenuChoice(int choice) {
  switch (choice) {
    default:
      // Modules not yet part of the program return to the menu at once.
      return 0;
  }
}

}  // namespace kelvo
