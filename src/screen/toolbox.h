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

#include "platform/console.h"

namespace kelvo {

// ---- Error cell -----------------------------------------------------------
// One global code, 0 = no error, set by file services, data operations and
// form checks and tested right after the call.
bool IsError();
int ErrorCode();
void SetError(int code);

// Error cell codes shared across the program.
namespace err {
constexpr int kNoIndexMatch = 122;   // no index entry equals the key
constexpr int kIndexEnd = 123;       // end of index reached, or empty
constexpr int kDuplicateKey = 124;   // duplicate key in a unique index
constexpr int kWrongWidth = 110;     // field value of the wrong width
constexpr int kNotDbase = 115;       // not a dBASE III table
constexpr int kGeneral = 200;        // missing form, disk space, halted, ...
constexpr int kFieldCheck = 255;     // a form field failed its check
constexpr int kShortRead = 62;
constexpr int kShortWrite = 61;
constexpr int kEmptyBuffer = 83;
constexpr int kNameTooLong = 64;
constexpr int kFileNotFound = 53;
}  // namespace err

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
namespace key {
constexpr int kTab = 9, kEnter = 13, kEsc = 27, kBackspace = 8;
constexpr int kF1 = -59, kF2 = -60, kF3 = -61, kF4 = -62, kF5 = -63, kF6 = -64,
              kF7 = -65, kF8 = -66, kF9 = -67, kF10 = -68;
constexpr int kHome = -71, kUp = -72, kPgUp = -73, kLeft = -75, kRight = -77,
              kEnd = -79, kDown = -80, kPgDn = -81, kIns = -82, kDel = -83;
constexpr int kShiftTab = -15, kCtrlPgUp = -132, kCtrlPgDn = -118;
constexpr int kCtrlLeft = -115, kCtrlRight = -116, kCtrlHome = -119, kCtrlEnd = -117;
constexpr int kAltH = -35, kAltP = -25, kAltT = -20;
constexpr int kLeftButton = 1000, kRightButton = 1001, kMiddleButton = 1002;
// Alt plus a letter: minus the letter key's scan code.
int AltLetter(char letter);
}  // namespace key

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
// Replaces the keyboard buffer with the text's keystrokes: each character
// one key; a NUL followed by a character one extended key with that scan
// code. At most 15 keystrokes.
void StuffKeys(std::string_view keys);

// ---- Sound and time ----------------------------------------------------------
void Tone(int frequency_hz, int ticks);
void WaitTicks(int n);
std::uint32_t TickCount();

// ---- Dates -------------------------------------------------------------------
// Day 1 = January 1, 1980; valid -29219 (01-01-1900) .. 31368 (11-17-2065).
constexpr int kFirstDay = -29219;
constexpr int kLastDay = 31368;
constexpr int kBadDay = -32768;
std::string DayToText(int day);      // MM-DD-YYYY, or ten "%" outside the range
std::string DayToTextDMY(int day);   // DD-MM-YYYY
int TextToDay(std::string_view text);
int TextToDayDMY(std::string_view text);
// Today's date from the system clock as a day number, and the time of day.
int Today();
struct TimeOfDay {
  int hour = 0, minute = 0, second = 0;
};
TimeOfDay Now();

// ---- Text routines -----------------------------------------------------------
bool IsBlank(std::string_view text);  // empty, or only blanks and NULs
int FirstCharCode(std::string_view text);  // -1 for an empty text
std::int32_t ParseInteger(std::string_view text);
std::string ProperCase(std::string_view text);
std::string UpperCase(std::string_view text);
std::string TrimRight(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string PadRight(std::string_view text, std::size_t width);  // cut or blank-pad

// ---- File services -------------------------------------------------------------
// Failures set the error cell with the DOS-style codes of the toolbox.
int DosVersion();
bool FileExists(std::string_view name);  // wildcards * and ? allowed
std::int32_t FileSize(std::string_view name);
void DeleteFile(std::string_view name);
void RenameFile(std::string_view old_name, std::string_view new_name);
std::int64_t DiskFree(int drive);
int OpenHandle(std::string_view name);  // -1 on failure
void CloseHandle(int handle);
// Reads exactly buffer.size() bytes; fewer set error 62.
void ReadHandle(int handle, std::string& buffer);
void ReadHandle(int handle, void* data, std::size_t bytes);
void WriteHandle(int handle, std::string_view text);
void SeekHandle(int handle, std::int32_t position);
std::string ReadLine(int handle, std::size_t max_length);
void CreateEmptyFile(std::string_view name);
int ExtendHandles(int n);
// The error cell code for a POSIX errno value, through the DOS error table.
int ErrorCodeForErrno(int posix_errno);
// The error cell code for a DOS error code.
int ErrorCodeForDosError(int dos_code);

// ---- Start-up and tests -----------------------------------------------------
// Puts the screen, cursor, adapter type, keyboard buffer, mouse and error
// cell back to their state at program start (used when a console is
// installed).
void ResetToolboxState();
void ResetScreenState();
void ResetInputState();

}  // namespace kelvo
