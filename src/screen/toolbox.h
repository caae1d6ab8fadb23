// The screen toolbox: direct writes into the text screen, adapter type,
// keyboard and mouse merged into one key code, the speaker and the clock,
// day-number dates, the global error cell, the text helpers and the file
// services. Every screen of the program is built on these routines.
//
// Rows 1..25 and columns 1..80 are counted from 1; rectangles are given as
// top, left, bottom, right, all inclusive. Attribute 255 given to the text
// and blank routines keeps the attributes already on the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/calendar.h"
#include "core/error_cell.h"
#include "core/file_services.h"
#include "core/text.h"
#include "platform/console.h"
#include "platform/key_codes.h"

namespace kelvo {

// ---- Screen output -------------------------------------------------------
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

// ---- Keyboard and mouse ----------------------------------------------------

// Result true (and the mouse routines active) when a mouse is present.
bool MouseReset();
bool MousePresent();
// Never waits for long. A waiting key as its code; else, with exactly one
// mouse button held, 1000/1001/1002 and the pointer's row and column; else 0.
int GetKeyOrClick(int& row, int& col);
int GetKeyOrClick();
void WaitMouseRelease();
MousePressInfo MousePresses(int button);
MouseStatus MouseState();
void SetMouseWindow(int top, int left, int bottom, int right);
void HideMouse();
void ShowMouse();
// The keyboard's insert lock, as the PC keeps it among its keyboard flags:
// Ins in any form toggles it, and every form editing session starts in it,
// so the mode chosen stays from one form and screen to the next.
bool InsertLock();
void SetInsertLock(bool on);
// Replaces the keyboard buffer with the text's keystrokes: each character
// one key; a NUL followed by a character one extended key with that scan
// code. At most 15 keystrokes.
void StuffKeys(std::string_view keys);

// ---- Sound and time ----------------------------------------------------------
void Tone(int frequency_hz, int ticks);
void WaitTicks(int n);
std::uint32_t TickCount();

// ---- Dates -------------------------------------------------------------------
// Today's date from the system clock as a day number, and the time of day.
int Today();
struct TimeOfDay {
  int hour = 0, minute = 0, second = 0;
};
TimeOfDay Now();

// ---- Start-up and tests -----------------------------------------------------
// Puts the screen, cursor, adapter type, keyboard buffer, mouse and error
// cell back to their state at program start (used when a console is
// installed), and connects the printer devices to the printer ports.
void ResetToolboxState();
void ResetScreenState();
void ResetInputState();

}  // namespace kelvo
