#include "shell/app/main_menu.h"

#include <array>

#include "core/error_cell.h"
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
#include "settings/configuration.h"
#include "shell/app/entry_modules.h"
#include "shell/app/file_utility_menu.h"
#include "shell/ui/help_viewer.h"
#include "shell/ui/menu_screen.h"

namespace kelvo {
namespace {

int ProgramSettings() {
  const int result = ConfigureProgram();
  // A changed configuration or printer takes effect at once.
  const int code = ErrorCode();
  LoadReportSettings();
  SetError(code);
  return result;
}

// Item texts are exactly 18 characters.
constexpr std::array<MenuItem, 12> kItems = {{
    {"Refrigerants      ", 0, RunRefrigerants},
    {"Job Usage         ", 0, RunJobUsage},
    {"Acquisitions      ", 0, RunAcquisitions},
    {"Disposal          ", 0, RunDisposals},
    {"Physical Inventory", 9, RunPhysicalInventory},
    {"Vendors           ", 0, RunVendors},
    {"Customers         ", 0, RunCustomers},
    {"Technicians       ", 0, RunTechnicians},
    {"Recovery Equipment", 9, RunRecoveryEquipment},
    {"Reports           ", 2, [] { return RunReportMenu(), 0; }},
    {"File Utilities    ", 0, [] { return FileUtilityMenu(), 0; }},
    {"Program Settings  ", 8, ProgramSettings},
}};

constexpr MenuScreen kMainMenu = {
    .title = "Kelvo Manager Main Menu",
    .title_col = 29,
    .instructions = {"Select an option by using the arrow keys to highlight your",
                     "choice and pressing ENTER, by pressing the letter in high",
                     "intensity of the command of your choice, or by clicking", "the mouse on a command."},
    .instructions_row = 18,
    .esc_caption = "Exit",
    .help_page = help_page::kMainMenu,
    .base_row = 5,
    .base_col = 16,
    .row_gap = 1,
    .columns = 2,
    .column_gap = 10,
    .items = kItems,
};

}  // namespace

void MainMenu(int& choice) { choice = ChooseFromMenu(kMainMenu, choice); }

int RunMenuChoice(int choice) {
  if (choice < 1 || choice > static_cast<int>(kItems.size())) return 0;
  return RunMenuItem(kMainMenu, choice);
}

}  // namespace kelvo
