#include "shell/app/file_utility_menu.h"

#include <array>

#include "data_screens/utilities/archive_screens.h"
#include "data_screens/utilities/compress_screen.h"
#include "data_screens/utilities/reindex_screen.h"
#include "screen/menu_driver.h"
#include "screen/toolbox.h"
#include "shell/app/main_menu.h"
#include "shell/ui/help_viewer.h"
#include "shell/ui/messages.h"
#include "shell/ui/status_bar.h"

namespace kelvo {
namespace {

struct Tool {
  const char* text;  // exactly 26 characters
  int hot_position;
  void (*run)();
};

constexpr std::array<Tool, 4> kTools = {{
    {"   Archive Data to Disk   ", 3, ArchiveData},
    {" Unarchive Data from Disk ", 1, RestoreData},
    {"   Compress Data Files    ", 3, CompressDataFiles},
    {"   Re-Index Data Files    ", 3, ReindexDataFiles},
}};

// The tool chosen at the previous visit, kept for the whole run.
int g_last_tool = 1;

void DrawMenuScreen(const ScreenColours& colours) {
  HideCursor();
  BrightBackgrounds();
  DrawScreenFrame(colours, "  Menu  ", "File Utility Menu", 32);
  PrintAt("Select an option by using the arrow keys to highlight your", 17, 12, colours.normal);
  PrintAt("choice and pressing ENTER, by pressing the letter in high", 18, 12, colours.normal);
  PrintAt("intensity of the command of your choice, or by clicking", 19, 12, colours.normal);
  PrintAt("the mouse on a command.", 20, 29, colours.normal);
  DrawStatusBar(colours, "Help", "Main Menu");
  ShowClock(true);
  ShowMouse();
}

// Draws the menu and lets the user choose: the tool (1..4) or -1 for Esc.
int ChooseTool(int highlighted) {
  const ScreenColours colours = CurrentScreenColours();
  DrawMenuScreen(colours);
  Menu menu;
  for (const Tool& tool : kTools) {
    menu.items.emplace_back(tool.text);
    menu.hot_positions.push_back(tool.hot_position);
  }
  menu.row_gap = 2;
  menu.columns = 1;
  menu.column_gap = 0;
  menu.choice = highlighted;
  menu.normal_attr = colours.normal;
  menu.highlight_attr = 112;
  menu.hot_attr = colours.bright;
  menu.state = menu_state::kDraw;
  while (menu.state != menu_state::kFinished) {
    menu.base_row = 5;
    menu.base_col = 26;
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
      ShowHelpPage(help_page::kFileUtilityMenu, false);
      HideCursor();
    }
  }
  int choice = menu.choice;
  menu.state = menu_state::kRelease;
  MenuDriver(menu);
  return choice;
}

}  // namespace

void FileUtilityMenu() {
  for (;;) {
    if (g_last_tool < 1 || g_last_tool > static_cast<int>(kTools.size())) g_last_tool = 1;
    int choice = ChooseTool(g_last_tool);
    if (choice < 1 || choice > static_cast<int>(kTools.size())) return;
    g_last_tool = choice;
    WaitMouseRelease();
    kTools[static_cast<std::size_t>(choice - 1)].run();
    SetError(0);
  }
}

void ResetFileUtilityMenu() { g_last_tool = 1; }

}  // namespace kelvo
