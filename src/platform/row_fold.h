// How the 25 rows of the screen are shown on a terminal of only 24 rows
// (the default size of most terminal emulators).
//
// One row is folded away: the first of rows 25, 23 and 1 that holds
// nothing a user needs (only blanks, frame lines and button shadows); on a
// screen where all three hold text (the report viewer: report lines and
// its help line), the lowest such row from 24 up; failing that, row 23.
// The row with the visible cursor is never folded away. Rows below the
// folded one move up by one, and a click on the terminal lands on the
// screen row drawn there.
#pragma once

#include "platform/console.h"

namespace kelvo {

struct RowFold {
  int hidden = 0;  // the screen row not shown; 0 when all 25 are shown

  // The screen row drawn on this terminal row (both 1-based).
  int ScreenRow(int terminal_row) const {
    return hidden != 0 && terminal_row >= hidden ? terminal_row + 1 : terminal_row;
  }
  // The terminal row that shows this screen row; 0 for the hidden one.
  int TerminalRow(int screen_row) const {
    if (hidden == 0 || screen_row < hidden) return screen_row;
    return screen_row == hidden ? 0 : screen_row - 1;
  }
  friend bool operator==(const RowFold&, const RowFold&) = default;
};

// True when the row shows nothing but blanks, frame lines and the half
// blocks of button shadows.
bool IsDecorationRow(const ScreenCells& cells, int row);

// The fold for a terminal of terminal_rows rows: none from 25 rows on.
RowFold ChooseRowFold(const ScreenCells& cells, const CursorState& cursor, int terminal_rows);

}  // namespace kelvo
