// The stand-in for the PC's video adapter, keyboard, mouse, speaker and
// timer. The screen toolbox keeps an 80x25 array of character/attribute
// cells exactly as video memory would hold them and hands it to the active
// console to show; input arrives here as PC key codes and mouse state.
//
// Two backends implement it: the ncursesw terminal (the real program) and
// a headless console driven by a script (tests).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/screen_cells.h"

namespace kelvo {

struct MouseStatus {
  int buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
  int row = 1;      // pointer cell, 1-based
  int col = 1;
};

// Press history of one button since the last query (the mouse driver's
// press counter): count and the pointer cell of the last press.
struct MousePressInfo {
  int count = 0;
  int row = 1;
  int col = 1;
};

class Console {
 public:
  virtual ~Console() = default;

  // Shows the screen. Backends send only the cells that changed since the
  // last call.
  virtual void Present(const ScreenCells& cells, const CursorState& cursor) = 0;

  // Gathers waiting input into the console's queues; when none is waiting,
  // waits at most wait_ms for some to arrive (0: do not wait). This is the
  // one place where an idle program sleeps.
  virtual void Pump(int wait_ms) = 0;

  // The next decoded key as a PC key code (ASCII code, or minus the scan
  // code of an extended key), if one is queued. Never waits.
  virtual std::optional<int> PopKey() = 0;

  // Drops every queued key.
  virtual void ClearKeys() = 0;

  virtual bool HasMouse() const = 0;
  virtual MouseStatus Mouse() const = 0;
  // Presses of button 1 (left), 2 (right) or 3 (middle) since the last call.
  virtual MousePressInfo TakePresses(int button) = 0;

  // False for a monochrome display (no colours, or NO_COLOR set).
  virtual bool HasColour() const = 0;
  // Attribute bit 7: bright background (true) or blinking (false).
  virtual void SetBrightBackgrounds(bool on) = 0;

  // Milliseconds from a monotonic clock (virtual in the headless console).
  virtual std::uint64_t NowMs() = 0;
  // Sleeps (or advances the virtual clock) by ms.
  virtual void Sleep(int ms) = 0;
  // The speaker: a tone of this frequency starts / stops.
  virtual void Beep(int frequency_hz) = 0;
};

// The console every toolbox routine talks to. The program installs the
// terminal console at start-up; tests install a headless one.
Console& ActiveConsole();
void SetActiveConsole(Console* console);
bool HasActiveConsole();

}  // namespace kelvo
