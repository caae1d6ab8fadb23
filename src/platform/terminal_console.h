// The console on a real terminal: the screen toolbox's Console made of
// the three parts that each do one job, as terminal UI libraries split
// them: the session takes the terminal over and gives it back
// (terminal_session), the display shows the screen (terminal_display),
// the input reads keys and the mouse (terminal_input).
//
// The 80x25 screen sits at the top left of the terminal. A window of 24
// rows is asked to grow to 25; when it does not, the screen is shown
// folded into 24 rows (row_fold). A smaller terminal shows a notice, and
// what is typed meanwhile is ignored, until it is enlarged.
#pragma once

#include <memory>
#include <string>

#include "platform/colour_map.h"
#include "platform/console.h"
#include "platform/terminal_display.h"
#include "platform/terminal_input.h"
#include "platform/terminal_session.h"

namespace kelvo {

class TerminalConsole final : public Console {
 public:
  struct Options {
    bool mouse = true;         // ask the terminal for mouse reports
    bool allow_colour = true;  // false: monochrome even on a colour terminal
    int escape_delay_ms = -1;  // how long a lone Esc waits for the rest;
                               // -1: by the environment (EscDelayFromEnvironment)
  };

  // Whether the terminal can run the program, without taking it over
  // (see TerminalSession::CheckUsable).
  static bool CheckUsable(std::string* error) { return TerminalSession::CheckUsable(error); }

  // Takes over the terminal on standard input/output. Returns nullptr and
  // sets *error when there is no usable terminal (not a tty, unknown or
  // dumb TERM). Also installs the signal handlers and the exit-time
  // restore.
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
  std::optional<int> PopKey() override { return input_.PopKey(); }
  void ClearKeys() override { input_.ClearKeys(); }

  bool HasMouse() const override { return input_.HasMouse(); }
  MouseStatus Mouse() const override { return input_.Mouse(); }
  MousePressInfo TakePresses(int button) override { return input_.TakePresses(button); }

  bool HasColour() const override { return display_.Depth() != ColourDepth::kMonochrome; }
  void SetBrightBackgrounds(bool on) override { display_.SetBrightBackgrounds(on); }

  std::uint64_t NowMs() override;
  void Sleep(int ms) override;
  void Beep(int frequency_hz) override;

  ColourDepth Depth() const { return display_.Depth(); }
  bool TooSmall() const { return display_.TooSmall(); }

  // Rows of the screen last shown, as text in the terminal's colours and
  // characters, for printing once the terminal is given back (the exit
  // page stays readable after the program).
  std::string ScreenRowsAsText(int first_row, int last_row) const { return display_.RowsAsText(first_row, last_row); }

 private:
  explicit TerminalConsole(const Options& options);
  bool Start(std::string* error);
  void CheckNotices();  // resize / resume signals
  void Resized();
  void UpdateRestore();

  Options options_;
  TerminalSession session_;
  TerminalDisplay display_;
  TerminalInput input_;
};

}  // namespace kelvo
