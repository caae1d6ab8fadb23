// A push button shown pressed: its cells recoloured for a moment, then put
// back as they were.
#include <algorithm>
#include <utility>

#include "forms/form_editor.h"
#include "screen/input.h"
#include "screen/sound_time.h"
#include "screen/video.h"

namespace kelvo {

void PressButton(const FieldDescriptor& button) {
  const int row = button.row;
  const int left = std::max<int>(1, button.start_column);
  const int right = std::min<int>(kScreenCols, button.end_column);
  if (row < 1 || row > kScreenRows || left > right) return;

  RegionBuffer saved = SaveRegion(row, left, row, right);
  ScreenCells& cells = VideoMemory();
  for (int col = left; col <= right; ++col) {
    CellWord& cell = cells[static_cast<std::size_t>((row - 1) * kScreenCols + (col - 1))];
    std::uint8_t ch = CellChar(cell);
    int attr = CellAttr(cell);
    int fg = attr & 0x0F;
    int bg = attr >> 4;
    if (ch == 221 && fg <= 8) {
      fg = 15;  // the button's left edge lights up
    } else if (ch == 222 && fg > 8) {
      fg = 8;  // its right edge darkens
    } else {
      if (fg > 7) fg -= 7;
      std::swap(fg, bg);
    }
    cell = MakeCell(ch, static_cast<std::uint8_t>(((bg & 0x0F) << 4) | (fg & 0x0F)));
  }
  FlushScreen();
  WaitTicks(2);
  WaitMouseRelease();
  RestoreRegion(row, left, row, right, saved);
  FlushScreen();
}

}  // namespace kelvo
