/*
 * Keeps a stack of windows, with levels 1 to kMaxWindows. Each level saves the screen cells that
 * its box and shadow cover. Opening a window saves that area and then clears, frames and shades
 * it. Closing restores the saved cells, frees the buffer and lowers the count. CloseWindow always
 * pops the newest level, through level 0.
 */
#include "shell/ui/window.h"

#include <array>

#include "screen/video.h"

namespace kelvo {
namespace {

struct SavedWindow {
  int top = 0, left = 0, bottom = 0, right = 0;  // already enlarged by the shadow
  RegionBuffer cells;
};

// Slot 0 is never used, so a level indexes its slot directly.
std::array<SavedWindow, kMaxWindows + 1> g_windows;
int g_count = 0;

}  // namespace

int WindowBox(int level, int open, int top, int left, int bottom, int right, int frame_attr, int fill_attr) {
  if (open) {
    if (level == 0) level = g_count + 1;
    if (level < 1 || level > kMaxWindows) return 0;
    if (level > g_count) g_count = level;
    SavedWindow& w = g_windows[static_cast<std::size_t>(level)];
    w.top = top;
    w.left = left;
    // The saved area includes the shadow: a box from rows 8 to 13 and columns 10 to 40 saves rows
    // 8 to 14 and columns 10 to 42.
    w.bottom = bottom + 1;
    w.right = right + 2;
    w.cells = SaveRegion(w.top, w.left, w.bottom, w.right);
    ClearBox(top, left, bottom, right, fill_attr);
    if (frame_attr != 0) DrawFrame(top, left, bottom, right, 3, frame_attr);
    // The shadow only repaints attributes, to 8, and leaves the characters beneath it readable.
    PaintAttr(bottom + 1, left + 2, bottom + 1, right + 2, 8);
    PaintAttr(top + 1, right + 1, bottom, right + 2, 8);
    return level;
  }
  if (level == 0) level = g_count;
  if (level < 1 || level > kMaxWindows || g_count < 1) return 0;
  SavedWindow& w = g_windows[static_cast<std::size_t>(level)];
  if (top != 0 && left != 0 && bottom != 0 && right != 0) {
    RestoreRegion(top, left, bottom + 1, right + 2, w.cells);
  } else {
    RestoreRegion(w.top, w.left, w.bottom, w.right, w.cells);
  }
  // Clearing and shrinking the buffer releases its memory until the level is opened again.
  w.cells.clear();
  w.cells.shrink_to_fit();
  --g_count;
  return level;
}

void CloseWindow() { WindowBox(0, 0, 0, 0, 0, 0, 0, 0); }

int WindowLevel() { return g_count; }

void ResetWindows() {
  for (auto& w : g_windows) w = SavedWindow{};
  g_count = 0;
}

}  // namespace kelvo
