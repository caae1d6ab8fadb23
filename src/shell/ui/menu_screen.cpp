/*
 * Draws a full-screen menu described by a MenuScreen and drives the shared menu driver one step at
 * a time, checking after each step for clicks on the status-bar buttons and for Alt-H.
 * ChooseFromMenu copies the screen's items, hot letters, layout and colours into a Menu. It loops
 * until the driver reports kFinished, then runs the driver once more in the release state.
 * RunSubmenu alternates ChooseFromMenu and RunMenuItem, keeping the last choice in the caller's
 * variable so the next visit starts on it.
 */
#include "shell/ui/menu_screen.h"

#include <string>

#include "core/error_cell.h"
#include "screen/input.h"
#include "screen/menu_driver.h"
#include "screen/video.h"
#include "shell/ui/help_viewer.h"
#include "shell/ui/messages.h"
#include "shell/ui/status_bar.h"

namespace kelvo {
namespace {

void DrawMenuScreen(const MenuScreen& menu, const ScreenColours& colours) {
  HideCursor();
  BrightBackgrounds();
  HideMouse();
  DrawScreenFrame(colours, "  Menu  ", menu.title, menu.title_col);
  for (std::size_t i = 0; i < menu.instructions.size(); ++i) {
    const int col = i + 1 < menu.instructions.size() ? 12 : 29;
    PrintAt(menu.instructions[i], menu.instructions_row + static_cast<int>(i), col, colours.normal);
  }
  DrawStatusBar(colours, "Help", menu.esc_caption);
  ShowClock(true);
  ShowMouse();
}

int ItemCount(const MenuScreen& menu) { return static_cast<int>(menu.items.size()); }

}  // namespace

int ChooseFromMenu(const MenuScreen& screen, int highlighted) {
  const ScreenColours colours = CurrentScreenColours();
  DrawMenuScreen(screen, colours);
  Menu menu;
  for (const MenuItem& item : screen.items) {
    menu.items.emplace_back(item.text);
    menu.hot_positions.push_back(item.hot_position);
  }
  menu.row_gap = screen.row_gap;
  menu.columns = screen.columns;
  menu.column_gap = screen.column_gap;
  // An out-of-range start, such as 0 or 7 on a five-item menu, starts on item 1.
  menu.choice = highlighted >= 1 && highlighted <= ItemCount(screen) ? highlighted : 1;
  menu.normal_attr = colours.normal;
  menu.highlight_attr = colours.highlight;
  menu.hot_attr = colours.bright;
  menu.state = menu_state::kDraw;
  while (menu.state != menu_state::kFinished) {
    // The driver leaves the clicked cell in the base position.
    menu.base_row = screen.base_row;
    // Both base fields are set again before every driver step, because the click position read
    // just below comes back in them.
    menu.base_col = screen.base_col;
    MenuDriver(menu);
    ShowClock();
    if (menu.key == key::kLeftButton) {
      switch (StatusBarButtonAt(menu.base_row, menu.base_col)) {
        case StatusButton::kEsc:
          menu.state = menu_state::kFinished;
          // -1 lies outside 1..N, which is how RunSubmenu recognises a cancel.
          menu.choice = -1;
          PressStatusButton(StatusButton::kEsc, colours);
          break;
        case StatusButton::kHelp:
          // A click on the Help button is turned into Alt-H, so the help branch below serves both
          // the key and the button.
          menu.key = key::kAltH;
          PressStatusButton(StatusButton::kHelp, colours);
          break;
        case StatusButton::kNone:
          break;
      }
    }
    if (menu.key == key::kAltH) {
      ShowHelp("KELVO.HLP", screen.help_page);
      // A missing help file has been shown as a message; it must not be
      // taken later for a data error.
      SetError(0);
      // The help viewer may leave the cursor shown, so it is hidden again before the driver
      // resumes.
      HideCursor();
    }
  }
  const int choice = menu.choice;
  menu.state = menu_state::kRelease;
  MenuDriver(menu);
  return choice;
}

int RunMenuItem(const MenuScreen& menu, int choice) {
  WaitMouseRelease();
  // Choices count from 1 while items are indexed from 0.
  const int result = menu.items[static_cast<std::size_t>(choice - 1)].action();
  // Only a 0 result clears the error cell; a nonzero result leaves the error for the caller.
  if (result == 0) SetError(0);
  return result;
}

void RunSubmenu(const MenuScreen& menu, int& last) {
  for (;;) {
    // A stored choice outside the menu, such as 0 on the first visit, falls back to item 1.
    if (last < 1 || last > ItemCount(menu)) last = 1;
    const int choice = ChooseFromMenu(menu, last);
    // Esc returns -1, which ends the submenu and goes back to the menu above.
    if (choice < 1 || choice > ItemCount(menu)) return;
    last = choice;
    RunMenuItem(menu, choice);
  }
}

}  // namespace kelvo
