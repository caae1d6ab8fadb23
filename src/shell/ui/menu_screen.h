// A full-screen menu described by data: the main menu, the report menu and
// the File Utility Menu are each one MenuScreen. The screen is drawn in
// full on every visit (the modules it calls leave the screen in any state),
// the menu driver runs one key at a time so the clock and the status-bar
// buttons stay alive, and Alt-H shows the menu's help page.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace kelvo {

struct MenuItem {
  std::string_view text;  // padded with blanks to the menu's item width
  int hot_position;       // the hot letter, counted from 0 in text
  // Runs the item. 0 returns to the menu; any other value is a data error
  // that ends the program (main menu items only).
  int (*action)();
};

struct MenuScreen {
  std::string_view title;
  int title_col;
  // The four lines telling how to choose, from `instructions_row` down:
  // three at column 12 and the last at column 29.
  std::array<std::string_view, 4> instructions;
  int instructions_row;
  std::string_view esc_caption;  // beside the status bar's Esc button
  int help_page;                 // of "KELVO.HLP", for Alt-H
  // The menu driver's layout.
  int base_row;
  int base_col;
  int row_gap;
  int columns;
  int column_gap;
  std::span<const MenuItem> items;
};

// Draws the menu screen and lets the user choose, starting on item
// `highlighted` (out of range: the first). Returns the item chosen (1..N)
// or -1 for Esc (key or button).
int ChooseFromMenu(const MenuScreen& menu, int highlighted);

// Runs item `choice` (1..N) after the mouse button that chose it is let go,
// and returns its result. The error cell is cleared afterwards unless the
// item reports a data error, so an error shown inside a module does not
// outlive it.
int RunMenuItem(const MenuScreen& menu, int choice);

// A menu under the main menu: chooses and runs items until Esc. `last`
// holds the item chosen last, highlighted on the next visit, for the whole
// program run.
void RunSubmenu(const MenuScreen& menu, int& last);

}  // namespace kelvo
