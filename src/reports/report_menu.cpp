#include "reports/report_menu.h"

#include <array>

#include "data_screens/report/report_engine.h"
#include "reports/reference_reports.h"
#include "reports/stock_reports.h"
#include "reports/transaction_reports.h"
#include "screen/menu_driver.h"
#include "screen/toolbox.h"
#include "shell/ui/help_viewer.h"
#include "shell/ui/messages.h"
#include "shell/ui/status_bar.h"

namespace kelvo {
namespace {

struct ReportItem {
  const char* text;  // exactly 23 characters
  int hot_position;
  ReportDefinition (*report)();
};

constexpr std::array<ReportItem, 12> kReports = {{
    {"Refrigerant Inventories", 12, InventoryReport},
    {"Refrigerant Audit Trail", 0, AuditTrailReport},
    {"Job Usage Report       ", 0, JobUsageReport},
    {"Acquisitions Report    ", 0, AcquisitionReport},
    {"Disposal Report        ", 0, DisposalReport},
    {"Vendor Listing         ", 0, VendorListing},
    {"Customer Listing       ", 0, CustomerListing},
    {"Technician Listing     ", 0, TechnicianListing},
    {"Recovery Equip Listing ", 9, EquipmentListing},
    {"Inventory Labels       ", 10, InventoryLabels},
    {"Vendor Shipping Labels ", 7, VendorShippingLabels},
    {"Customer Mailing Labels", 9, CustomerMailingLabels},
}};

int g_selection = 1;

void DrawReportMenuScreen(const ScreenColours& colours) {
  HideCursor();
  BrightBackgrounds();
  HideMouse();
  DrawScreenFrame(colours, "  Menu  ", "Reporting Options Menu", 29);
  PrintAt("Select a report by using the arrow keys to highlight your", 18, 12, colours.normal);
  PrintAt("choice and pressing ENTER, by pressing the letter in high", 19, 12, colours.normal);
  PrintAt("intensity of the report of your choice, or by clicking", 20, 12, colours.normal);
  PrintAt("the mouse on a report.", 21, 29, colours.normal);
  DrawStatusBar(colours, "Help", "Main Menu");
  ShowClock(true);
  ShowMouse();
}

// One pass of the menu: the report chosen (1..12) or -1 for Esc. The menu
// driver is called once per key so the clock and the buttons stay alive.
int ChooseReport(int selection) {
  const ScreenColours colours = CurrentScreenColours();
  DrawReportMenuScreen(colours);
  Menu menu;
  for (const ReportItem& item : kReports) {
    menu.items.emplace_back(item.text);
    menu.hot_positions.push_back(item.hot_position);
  }
  menu.row_gap = 1;
  menu.columns = 2;
  menu.column_gap = 8;
  menu.choice = selection;
  menu.normal_attr = colours.normal;
  menu.highlight_attr = 112;
  menu.hot_attr = colours.bright;
  menu.state = menu_state::kDraw;
  while (menu.state != menu_state::kFinished) {
    menu.base_row = 5;
    menu.base_col = 11;
    MenuDriver(menu);
    ShowClock();
    if (menu.key == key::kLeftButton) {
      switch (StatusBarButtonAt(menu.base_row, menu.base_col)) {
        case StatusButton::kEsc:
          menu.state = menu_state::kFinished;
          menu.choice = -1;
          PressStatusButton(StatusButton::kEsc, colours);
          break;
        case StatusButton::kHelp:
          menu.key = key::kAltH;
          PressStatusButton(StatusButton::kHelp, colours);
          break;
        default:
          break;
      }
    }
    if (menu.key == key::kAltH) {
      ShowHelp("KELVO.HLP", help_page::kReportMenu);
      SetError(0);
      HideCursor();
    }
  }
  int choice = menu.choice;
  menu.state = menu_state::kRelease;
  MenuDriver(menu);
  return choice;
}

}  // namespace

void RunReportMenu() {
  if (g_selection < 1) g_selection = 1;
  for (;;) {
    int choice = ChooseReport(g_selection);
    if (choice < 1 || choice > static_cast<int>(kReports.size())) return;
    g_selection = choice;
    WaitMouseRelease();
    const ReportItem& item = kReports[static_cast<std::size_t>(choice - 1)];
    RunReport(item.report());
  }
}

void ResetReportMenu() { g_selection = 1; }

}  // namespace kelvo
