// Direct writes into the text screen: the virtual video memory, text and
// attribute painting, frames, saved regions, the adapter type, bright
// backgrounds and the cursor.
//
// Rows 1..25 and columns 1..80 are counted from 1; rectangles are given as
// top, left, bottom, right, all inclusive. Attribute 255 given to the text
// and blank routines keeps the attributes already on the screen.
#pragma once

#include <string_view>
#include <vector>

#include "platform/screen_cells.h"

namespace kelvo {

// The virtual video memory: 25 x 80 cell words (character low byte,
// attribute high byte) at index (row - 1) * 80 + (col - 1).
ScreenCells& VideoMemory();
CellWord CellAt(int row, int col);

void PrintAt(std::string_view text, int row, int col, int attr);
void PrintAtCursor(int attr, std::string_view text);
void PaintAttr(int top, int left, int bottom, int right, int attr);
void ClearBox(int top, int left, int bottom, int right, int attr);
// style 1 single, 2 double, 3 double top/bottom with single sides, 4 single
// top/bottom with double sides, any other value: that character all round.
void DrawFrame(int top, int left, int bottom, int right, int style, int attr);

using RegionBuffer = std::vector<CellWord>;
int RegionCells(int top, int left, int bottom, int right);
RegionBuffer SaveRegion(int top, int left, int bottom, int right);
void RestoreRegion(int top, int left, int bottom, int right, const RegionBuffer& buffer);

struct VideoInfo {
  int mode = 3;
  int page = 0;
  int page_size = 4096;
  int rows = 25;
  int cols = 80;
};
VideoInfo VideoState();

// Adapter code: 7 colour VGA, 6 monochrome VGA (no colours or NO_COLOR).
// Detected once and cached.
int MonitorType();
// Codes 1, 2, 4, 6 and 8 count as monochrome.
bool IsMonochromeCode(int code);
bool IsMonochrome();  // IsMonochromeCode(MonitorType())
void BrightBackgrounds();
void BlinkOn();

void HideCursor();
void ShowCursor();
void LocateCursor(int row, int col);
// Moves a hidden cursor onto a highlighted choice, where a screen reader
// following the cursor finds it; a visible cursor is left where it is.
void ParkCursor(int row, int col);
int CursorRow();
int CursorCol();
// Insert mode shows a block cursor, overwrite mode the underline.
void SetCursorShapeInsert(bool insert);

// Writes a line as a teletype would: at the cursor, in attribute 7, then
// moves the cursor to the start of the next row, scrolling the screen up
// at the bottom. Used for the plain console messages of start-up.
void TeletypeLine(std::string_view text);

// Sends the screen to the console now. Input polling and waits do this by
// themselves; long operations call it before they start.
void FlushScreen();

}  // namespace kelvo
