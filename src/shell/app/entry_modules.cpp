/*
 * Dispatches a main-menu item number to the module it names and passes the module's result back as
 * the signal to stay in the menu or end. Items 1 to 9 and 12 return what their module returns,
 * reports and file utilities always return 0, and any other number, 13 included, returns 0.
 */
#include "shell/app/entry_modules.h"

#include "data_screens/report/report_settings.h"
#include "inventory/acquisitions.h"
#include "inventory/disposals.h"
#include "inventory/job_usage.h"
#include "inventory/physical_inventory.h"
#include "inventory/refrigerants.h"
#include "reference/customers.h"
#include "reference/recovery_equipment.h"
#include "reference/technicians.h"
#include "reference/vendors.h"
#include "reports/report_menu.h"
#include "screen/toolbox.h"
#include "settings/configuration.h"
#include "shell/app/file_utility_menu.h"

namespace kelvo {

int RunMenuChoice(int choice) {
  switch (choice) {
    case 1:
      return RunRefrigerants();
    case 2:
      return RunJobUsage();
    case 3:
      return RunAcquisitions();
    case 4:
      return RunDisposals();
    case 5:
      return RunPhysicalInventory();
    case 6:
      return RunVendors();
    case 7:
      return RunCustomers();
    case 8:
      return RunTechnicians();
    case 9:
      return RunRecoveryEquipment();
    case 10:
      // The report menu and file utilities give no result, so they always go back to the menu.
      RunReportMenu();
      return 0;
    case 11:
      FileUtilityMenu();
      return 0;
    case 12: {
      int result = ConfigureProgram();
      // A changed configuration or printer takes effect at once.
      int code = ErrorCode();
      // The configuration's error code is kept across the reload, so a failure in the reload
      // cannot replace it.
      LoadReportSettings();
      SetError(code);
      return result;
    }
    default:
      // Modules not yet part of the program return to the menu at once.
      return 0;
  }
}

}  // namespace kelvo
