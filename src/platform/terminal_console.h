// The console on a real terminal, through ncursesw.
//
// The 80x25 screen sits at the top left of the terminal; a smaller
// terminal shows a notice until it is enlarged. Characters are shown in
// Unicode (or the terminal's line-drawing set in a non-UTF-8 locale),
// attributes through colour_map; only cells that changed since the last
// Present are written. Input is read straight from the terminal and
// decoded by KeyDecoder, so the console controls Esc timing, Alt keys and
// xterm mouse reports itself.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/colour_map.h"
#include "platform/console.h"
#include "platform/key_decoder.h"

namespace kelvo {

class TerminalConsole final : public Console {
 public:
  struct Options {
    bool mouse = true;          // ask the terminal for mouse reports
    bool allow_colour = true;   // false: monochrome even on a colour terminal
    int escape_delay_ms = 25;   // how long a lone Esc waits for the rest
  };

  // Takes over the terminal on standard input/output. Returns nullptr and
  // sets *error when there is no usable terminal (not a tty, unknown TERM).
  // Also installs the signal handlers and the exit-time restore.
  static std::unique_ptr<TerminalConsole> Open(const Options& options, std::string* error);
  static std::unique_ptr<TerminalConsole> Open(std::string* error) { return Open(Options{}, error); }

  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // Gives the terminal back in its original state. Called by the
  // destructor; safe to call more than once.
  void Close();

  void Present(const ScreenCells& cells, const CursorState& cursor) override;
  void Pump(int wait_ms) override;
  std::optional<int> PopKey() override;
  void ClearKeys() override;

  bool HasMouse() const override { return mouse_enabled_; }
  MouseStatus Mouse() const override { return mouse_; }
  MousePressInfo TakePresses(int button) override;

  bool HasColour() const override { return depth_ != ColourDepth::kMonochrome; }
  void SetBrightBackgrounds(bool on) override;

  std::uint64_t NowMs() override;
  void Sleep(int ms) override;
  void Beep(int frequency_hz) override;

  ColourDepth Depth() const { return depth_; }
  bool TooSmall() const { return too_small_; }

 private:
  explicit TerminalConsole(const Options& options);
  bool Start(std::string* error);
  void ChooseColours();
  void RegisterTerminfoKeys();
  void BuildRestoreString();
  void EnableMouse(bool on);
  void WriteRaw(const std::string& bytes);

  void CheckNotices();         // resize / resume signals
  bool ReadInput();            // reads what is waiting; true when bytes came
  void DecodeInput();          // moves decoded events into the queues
  void HandleMouse(const MouseReport& report);
  void HandleResize();
  void HandleResume();
  void FullRedraw();
  void DrawNotice();
  void DrawCell(int row, int col, CellWord cell);
  void PlaceCursor(const CursorState& cursor);
  short PairFor(int fg, int bg);

  Options options_;
  bool open_ = false;
  bool utf8_ = true;
  ColourDepth depth_ = ColourDepth::kSixteen;
  bool bright_backgrounds_ = false;
  bool mouse_enabled_ = false;
  bool too_small_ = false;

  // What the terminal shows now (valid_ false: unknown, redraw all).
  ScreenCells shown_{};
  bool shown_valid_ = false;
  ScreenCells latest_{};
  CursorState latest_cursor_{};
  bool have_latest_ = false;
  CursorState shown_cursor_{};
  int cursor_visibility_ = -1;  // last curs_set value
  int cursor_shape_ = -1;       // last DECSCUSR style sent

  // Colour pairs handed out so far: index fg * 16 + bg -> pair number.
  std::vector<short> pairs_;
  short next_pair_ = 1;

  KeyDecoder decoder_;
  std::uint64_t pending_since_ms_ = 0;
  bool input_closed_ = false;  // the terminal hung up
  std::deque<int> keys_;
  MouseStatus mouse_{};
  MousePressInfo presses_[3]{};
  int pressed_this_pump_ = 0;   // button bits pressed in this batch
  int deferred_releases_ = 0;   // their releases, applied next Pump
};

}  // namespace kelvo
