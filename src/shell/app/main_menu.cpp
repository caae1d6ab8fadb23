#include "shell/app/main_menu.h"

#include <array>

#include "core/error_cell.h"
#include "data_screens/report/report_settings.h"
#include "inventory/acquisitions.h"
#include "inventory/disposals.h"
#include "inventory/job_usage.h"
#include "inventory/physical_inventory.h"
#include "inventory/refrigerants.h"
#include "reference/appliances.h"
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

// Item texts are exactly 18 characters, in the order the menu lays them
// out (down the first column, then the second). Item 13, "Appliances",
// stands at the foot of the first column, so that the twelve keep their
// places: the menu's positions and the item numbers differ by it.
constexpr std::array<MenuItem, 13> kItems = {{
    {"Refrigerants      ", 0, RunRefrigerants},
    {"Job Usage         ", 0, RunJobUsage},
    {"Acquisitions      ", 0, RunAcquisitions},
    {"Disposal          ", 0, RunDisposals},
    {"Physical Inventory", 9, RunPhysicalInventory},
    {"Vendors           ", 0, RunVendors},
    {"Appliances        ", 3, RunAppliances},
    {"Customers         ", 0, RunCustomers},
    {"Technicians       ", 0, RunTechnicians},
    {"Recovery Equipment", 9, RunRecoveryEquipment},
    {"Reports           ", 2, [] { return RunReportMenu(), 0; }},
    {"File Utilities    ", 0, [] { return FileUtilityMenu(), 0; }},
    {"Program Settings  ", 8, ProgramSettings},
}};

// The item number (1..13) at each menu position, and back.
constexpr std::array<int, 13> kItemAt = {1, 2, 3, 4, 5, 6, 13, 7, 8, 9, 10, 11, 12};
int ItemAt(int position) {
  return position >= 1 && position <= static_cast<int>(kItemAt.size()) ? kItemAt[std::size_t(position - 1)] : position;
}
int PositionOf(int item) {
  for (std::size_t i = 0; i < kItemAt.size(); ++i)
    if (kItemAt[i] == item) return static_cast<int>(i) + 1;
  return item;
}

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

void MainMenu(int& choice) { choice = ItemAt(ChooseFromMenu(kMainMenu, PositionOf(choice))); }

int RunMenuChoice(int choice) {
  if (choice < 1 || choice > static_cast<int>(kItems.size())) return 0;
  return RunMenuItem(kMainMenu, PositionOf(choice));
}

}  // namespace kelvo
