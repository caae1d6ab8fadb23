#include "shell/app/main_menu.h"

#include <array>
#include <string>

#include "screen/menu_driver.h"
#include "screen/toolbox.h"
#include "shell/ui/messages.h"
#include "shell/ui/status_bar.h"

namespace kelvo {
namespace {

struct MainMenuItem {
  const char* text;  // exactly 18 characters
  int hot_position;
};

constexpr std::array<MainMenuItem, 12> kItems = {{
    {"Refrigerants      ", 0},
    {"Job Usage         ", 0},
    {"Acquisitions      ", 0},
    {"Disposal          ", 0},
    {"Physical Inventory", 9},
    {"Vendors           ", 0},
    {"Customers         ", 0},
    {"Technicians       ", 0},
    {"Recovery Equipment", 9},
    {"Reports           ", 2},
    {"File Utilities    ", 0},
    {"Program Settings  ", 8},
}};

void DrawMainScreen(const ScreenColours& colours) {
  HideCursor();
  BrightBackgrounds();
  DrawScreenFrame(colours, "  Menu  ", "Kelvo Manager Main Menu", 29);
  PrintAt("Select an option by using the arrow keys to highlight your", 18, 12, colours.normal);
  PrintAt("choice and pressing ENTER, by pressing the letter in high", 19, 12, colours.normal);
  PrintAt("intensity of the command of your choice, or by clicking", 20, 12, colours.normal);
  PrintAt("the mouse on a command.", 21, 29, colours.normal);
  DrawStatusBar(colours, "Help", "Exit");
  ShowClock(true);
}

}  // namespace

void MainMenu(int& choice) {
  const ScreenColours colours = CurrentScreenColours();
  DrawMainScreen(colours);
  Menu menu;
  for (const MainMenuItem& item : kItems) {
    menu.items.emplace_back(item.text);
    menu.hot_positions.push_back(item.hot_position);
  }
  menu.row_gap = 1;
  menu.columns = 2;
  menu.column_gap = 10;
  menu.choice = choice;
  menu.normal_attr = colours.normal;
  menu.highlight_attr = 112;
  menu.hot_attr = colours.bright;
  menu.state = menu_state::kDraw;
  while (menu.state != menu_state::kFinished) {
    menu.base_row = 5;
    menu.base_col = 16;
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
      ShowHelpPage(2, false);
      HideCursor();
    }
  }
  choice = menu.choice;
  menu.state = menu_state::kRelease;
  MenuDriver(menu);
}

}  // namespace kelvo
