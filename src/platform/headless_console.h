// A console without a terminal, for tests: input comes from a script of
// keys, mouse presses and releases and check-points; the screen is kept as
// last shown; the clock is virtual, so waits and tones take no real time.
#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/console.h"

namespace kelvo {

// Thrown when the program asks for input after the script has run out, so
// that a test of a screen loop ends instead of hanging.
struct HeadlessScriptEnded : std::exception {
  const char* what() const noexcept override { return "headless script ended"; }
};

class HeadlessConsole : public Console {
 public:
  HeadlessConsole();

  // ---- Script ----------------------------------------------------------------
  HeadlessConsole& Key(int code);
  // Each character one key (CP437 bytes as given).
  HeadlessConsole& Type(std::string_view text);
  // Button 1 left, 2 right, 3 middle, pressed over a cell; held until Release.
  HeadlessConsole& Press(int row, int col, int button = 1);
  HeadlessConsole& Release();
  HeadlessConsole& Click(int row, int col, int button = 1);  // press + release
  // Runs when the program reaches this point of the script (at its next
  // input poll).
  HeadlessConsole& Then(std::function<void()> check);
  // The program polls this many times with no input.
  HeadlessConsole& Idle(int polls);
  bool ScriptDone() const { return script_.empty(); }
  std::size_t ScriptLeft() const { return script_.size(); }
  // When set, running out of script returns no input (polls advance the
  // clock) instead of throwing; used for screens that only paint.
  void SetEndlessIdle(bool on) { endless_idle_ = on; }

  // ---- What was shown ---------------------------------------------------------
  const ScreenCells& Shown() const { return shown_; }
  std::string RowText(int row) const;  // 80 characters, CP437 bytes
  std::string Text(int row, int col, int length) const;
  std::uint8_t AttrAt(int row, int col) const;
  std::uint8_t CharAt(int row, int col) const;
  // Finds text on the shown screen; {row, col} or {0, 0}.
  std::pair<int, int> Find(std::string_view text) const;
  const CursorState& Cursor() const { return cursor_; }
  int PresentCount() const { return present_count_; }
  // Every tone started, in order (frequency in Hz).
  const std::vector<int>& Tones() const { return tones_; }
  void ClearTones() { tones_.clear(); }
  bool BrightBackgroundsOn() const { return bright_; }

  // ---- Settings ---------------------------------------------------------------
  void SetColour(bool on) { colour_ = on; }
  void SetMouse(bool on) { mouse_present_ = on; }
  void AdvanceMs(std::uint64_t ms) { now_ms_ += ms; }

  // ---- Console ----------------------------------------------------------------
  void Present(const ScreenCells& cells, const CursorState& cursor) override;
  void Pump(int wait_ms) override;
  std::optional<int> PopKey() override;
  void ClearKeys() override { keys_.clear(); }
  bool HasMouse() const override { return mouse_present_; }
  MouseStatus Mouse() const override { return mouse_; }
  MousePressInfo TakePresses(int button) override;
  bool HasColour() const override { return colour_; }
  void SetBrightBackgrounds(bool on) override { bright_ = on; }
  std::uint64_t NowMs() override { return now_ms_; }
  void Sleep(int ms) override {
    if (ms > 0) now_ms_ += static_cast<std::uint64_t>(ms);
  }
  void Beep(int frequency_hz) override { tones_.push_back(frequency_hz); }

 private:
  struct KeyStep {
    int code;
  };
  struct PressStep {
    int row, col, button;
  };
  struct ReleaseStep {};
  struct CheckStep {
    std::function<void()> check;
  };
  struct IdleStep {};
  using Step = std::variant<KeyStep, PressStep, ReleaseStep, CheckStep, IdleStep>;

  std::deque<Step> script_;
  std::deque<int> keys_;
  ScreenCells shown_{};
  CursorState cursor_;
  MouseStatus mouse_;
  MousePressInfo presses_[3];
  std::vector<int> tones_;
  std::uint64_t now_ms_ = 0;
  int present_count_ = 0;
  bool colour_ = true;
  bool mouse_present_ = true;
  bool bright_ = false;
  bool endless_idle_ = false;
};

}  // namespace kelvo
