/*
 * Picks the screen row to leave out on a terminal shorter than 25 rows: one whose 80 cells are all
 * decoration characters and that does not hold the visible cursor, tried as 25, 23, 1, then 24
 * down to 2.
 */
#include "platform/row_fold.h"

namespace kelvo {
namespace {

bool IsDecorationChar(std::uint8_t ch) {
  if (ch == 0 || ch == ' ' || ch == 255) return true;
  if (ch >= 179 && ch <= 218) return true;  // single and double frame lines
  return ch == 220 || ch == 223;            // button shadows (half blocks)
}

}  // namespace

bool IsDecorationRow(const ScreenCells& cells, int row) {
  for (int col = 1; col <= kScreenCols; ++col) {
    if (!IsDecorationChar(CellChar(cells[(row - 1) * kScreenCols + (col - 1)]))) return false;
  }
  return true;
}

RowFold ChooseRowFold(const ScreenCells& cells, const CursorState& cursor, int terminal_rows) {
  if (terminal_rows >= kScreenRows) return {};
  const auto may_hide = [&](int row) { return !(cursor.visible && cursor.row == row) && IsDecorationRow(cells, row); };
  for (int row : {25, 23, 1}) {
    if (may_hide(row)) return {row};
  }
  for (int row = 24; row >= 2; --row) {
    if (may_hide(row)) return {row};
  }
  // No row qualified: hide row 23, or 22 when the visible cursor is on 23.
  return {cursor.visible && cursor.row == 23 ? 22 : 23};
}

}  // namespace kelvo
