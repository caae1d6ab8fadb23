// The text screen: every drawing routine writes this array of cell words,
// and FlushScreen hands it to the console, which shows the changed cells.
#include "screen/video.h"

#include <algorithm>

#include "platform/console.h"
#include "screen/toolbox_state.h"

namespace kelvo {
namespace {

// Starts as blanks in attribute 0x07, the same fill ResetScreenState and the scroll use for new
// cells.
ScreenCells g_video = [] {
  ScreenCells cells;
  cells.fill(MakeCell(' ', 0x07));
  return cells;
}();
CursorState g_cursor;
// Set by every write and cleared only after a successful Present. Starting true makes the first
// FlushScreen send the blank screen.
bool g_dirty = true;
// 0 means not yet detected; MonitorType fills it on first use, and ResetMonitorType or
// ResetScreenState send it back to 0.
int g_monitor_type = 0;

// No bounds check on the column: row 1, column 81 gives index 80, the first cell of row 2.
inline int Index(int row, int col) { return (row - 1) * kScreenCols + (col - 1); }
inline bool InScreen(int index) { return index >= 0 && index < kScreenRows * kScreenCols; }

// Writes one cell; cells outside the screen are ignored (video memory
// beyond the page would be invisible anyway).
inline void Put(int index, std::uint8_t ch, int attr) {
  if (!InScreen(index)) return;
  CellWord& w = g_video[index];
  // Attribute 255 keeps the cell's current attribute and changes only the character.
  std::uint8_t a = attr == 255 ? CellAttr(w) : static_cast<std::uint8_t>(attr);
  w = MakeCell(ch, a);
  g_dirty = true;
}

// Clamps a rectangle to the screen; false when nothing of it is left.
bool Clamp(int& top, int& left, int& bottom, int& right) {
  // For example 0, 0, 30, 90 becomes 1, 1, 25, 80; 30, 1, 40, 80 leaves top > bottom and returns
  // false.
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, kScreenRows);
  right = std::min(right, kScreenCols);
  return top <= bottom && left <= right;
}

// The teletype cursor ran off the bottom: scroll everything up a row.
void ScrollIfPastBottom() {
  if (g_cursor.row <= kScreenRows) return;
  // Moves rows 2..25 onto 1..24 and blanks row 25. Only one row scrolls per call, so callers call
  // it after each row advance.
  std::copy(g_video.begin() + kScreenCols, g_video.end(), g_video.begin());
  std::fill(g_video.end() - kScreenCols, g_video.end(), MakeCell(' ', 0x07));
  g_cursor.row = kScreenRows;
}

}  // namespace

ScreenCells& VideoMemory() {
  g_dirty = true;  // the caller may write through the reference
  return g_video;
}

CellWord CellAt(int row, int col) {
  int i = Index(row, col);
  // Off-screen reads return a blank 0x07 cell, so SaveRegion still yields one word per requested
  // cell.
  return InScreen(i) ? g_video[i] : MakeCell(' ', 0x07);
}

void PrintAt(std::string_view text, int row, int col, int attr) {
  int i = Index(row, col);
  // Text is not clipped at column 80: it runs on into the next row, and anything past the last
  // cell is dropped by Put.
  for (unsigned char c : text) Put(i++, c, attr);
}

void PrintAtCursor(int attr, std::string_view text) { PrintAt(text, g_cursor.row, g_cursor.col, attr); }

void PaintAttr(int top, int left, int bottom, int right, int attr) {
  // Unlike PrintAt and ClearBox, this stores attr as given, so 255 becomes a real attribute here.
  if (!Clamp(top, left, bottom, right)) return;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      CellWord& w = g_video[Index(r, c)];
      w = MakeCell(CellChar(w), static_cast<std::uint8_t>(attr));
    }
  g_dirty = true;
}

void ClearBox(int top, int left, int bottom, int right, int attr) {
  if (!Clamp(top, left, bottom, right)) return;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) Put(Index(r, c), ' ', attr);
}

// A frame cell, left out when it lies off the screen (a frame is clipped,
// never wrapped into the next row).
static void PutFrameCell(int row, int col, std::uint8_t ch, int attr) {
  if (row >= 1 && row <= kScreenRows && col >= 1 && col <= kScreenCols) Put(Index(row, col), ch, attr);
}

// Each table row holds horizontal, vertical, top-left, top-right, bottom-left and bottom-right
// characters. Corners are written last, so they win over the edges where they meet.
void DrawFrame(int top, int left, int bottom, int right, int style, int attr) {
  static const std::uint8_t kStyles[4][6] = {
      {196, 179, 218, 191, 192, 217},
      {205, 186, 201, 187, 200, 188},
      {205, 179, 213, 184, 212, 190},
      {196, 186, 214, 183, 211, 189},
  };
  std::uint8_t h, v, tl, tr, bl, br;
  if (style >= 1 && style <= 4) {
    const std::uint8_t* s = kStyles[style - 1];
    h = s[0], v = s[1], tl = s[2], tr = s[3], bl = s[4], br = s[5];
  } else {
    h = v = tl = tr = bl = br = static_cast<std::uint8_t>(style);
  }
  for (int c = left + 1; c < right; ++c) {
    PutFrameCell(top, c, h, attr);
    PutFrameCell(bottom, c, h, attr);
  }
  for (int r = top + 1; r < bottom; ++r) {
    PutFrameCell(r, left, v, attr);
    PutFrameCell(r, right, v, attr);
  }
  PutFrameCell(top, left, tl, attr);
  PutFrameCell(top, right, tr, attr);
  PutFrameCell(bottom, left, bl, attr);
  PutFrameCell(bottom, right, br, attr);
}

// For example 1, 1, 25, 80 gives 25 * 80 = 2000.
int RegionCells(int top, int left, int bottom, int right) { return (bottom - top + 1) * (right - left + 1); }

RegionBuffer SaveRegion(int top, int left, int bottom, int right) {
  RegionBuffer buffer;
  // An inverted rectangle yields an empty buffer, which RestoreRegion treats as nothing to
  // restore.
  if (bottom < top || right < left) return buffer;
  buffer.reserve(static_cast<std::size_t>(RegionCells(top, left, bottom, right)));
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) buffer.push_back(CellAt(r, c));
  return buffer;
}

void RestoreRegion(int top, int left, int bottom, int right, const RegionBuffer& buffer) {
  std::size_t k = 0;
  // Walks the cells in the same row-major order as SaveRegion. Off-screen cells still use up a
  // buffer word, which keeps the rest aligned. The column check stops column 81 from landing in
  // the next row.
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c, ++k) {
      if (k >= buffer.size()) return;
      int i = Index(r, c);
      if (c >= 1 && c <= kScreenCols && InScreen(i)) g_video[i] = buffer[k];
    }
  g_dirty = true;
}

VideoInfo VideoState() {
  VideoInfo info;
  // Mode 7 for a monochrome adapter, 3 otherwise; the other fields keep their defaults.
  info.mode = IsMonochrome() ? 7 : 3;
  return info;
}

int MonitorType() {
  // The console is asked only once; the answer stays cached until a reset clears it to 0.
  if (g_monitor_type == 0) g_monitor_type = ActiveConsole().HasColour() ? 7 : 6;
  return g_monitor_type;
}

void ResetMonitorType() { g_monitor_type = 0; }

bool IsMonochromeCode(int code) { return code == 1 || code == 2 || code == 4 || code == 6 || code == 8; }

bool IsMonochrome() { return IsMonochromeCode(MonitorType()); }

void BrightBackgrounds() {
  ActiveConsole().SetBrightBackgrounds(true);
  g_dirty = true;
}
void BlinkOn() {
  ActiveConsole().SetBrightBackgrounds(false);
  g_dirty = true;
}

void HideCursor() {
  g_cursor.visible = false;
  g_dirty = true;
}
void ShowCursor() {
  g_cursor.visible = true;
  g_dirty = true;
}

void LocateCursor(int row, int col) {
  g_cursor.row = std::clamp(row, 1, kScreenRows);
  g_cursor.col = std::clamp(col, 1, kScreenCols);
  g_dirty = true;
}

void ParkCursor(int row, int col) {
  // A visible cursor belongs to the field being edited and is not moved.
  if (!g_cursor.visible) LocateCursor(row, col);
}

int CursorRow() { return g_cursor.row; }
int CursorCol() { return g_cursor.col; }

void SetCursorShapeInsert(bool insert) {
  g_cursor.block = insert;
  g_dirty = true;
}

void TeletypeLine(std::string_view text) {
  // Splits the text into 80-column pieces, one row each. For 100 characters, start 0 writes 80 and
  // start 80 writes 20, then 160 >= 100 ends the loop. Exactly 80 characters ends after one row,
  // and empty text still advances one row.
  for (std::size_t start = 0;; start += kScreenCols) {
    // Scrolls before writing, so the row written to is always on screen.
    ScrollIfPastBottom();
    std::string_view part = text.substr(std::min(start, text.size()), kScreenCols);
    int col = g_cursor.col;
    for (unsigned char c : part) Put(Index(g_cursor.row, col++), c, 0x07);
    g_cursor.col = 1;
    ++g_cursor.row;
    if (start + kScreenCols >= text.size()) break;
  }
  ScrollIfPastBottom();
  g_dirty = true;
  FlushScreen();
}

void FlushScreen() {
  // Without a console the screen stays dirty, so the first flush after a console is installed
  // shows everything drawn so far.
  if (!g_dirty || !HasActiveConsole()) return;
  ActiveConsole().Present(g_video, g_cursor);
  g_dirty = false;
}

// Puts back the start-up state; the console's bright-background setting is not touched here.
void ResetScreenState() {
  g_video.fill(MakeCell(' ', 0x07));
  g_cursor = CursorState{};
  g_dirty = true;
  g_monitor_type = 0;
}

}  // namespace kelvo
