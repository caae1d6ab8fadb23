// Input from a terminal: reading what the terminal sends, decoding it into
// PC key codes and mouse reports (KeyDecoder), the Esc delay that tells the
// Esc key from the start of a sequence, the mouse's buttons and press
// counters, and ignoring what is typed while the screen cannot be seen.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/row_fold.h"
#include "platform/terminal_session.h"

namespace kelvo {

// How long a lone Esc waits for the rest of a sequence, in milliseconds,
// by the ESCDELAY convention of curses programs: the variable's whole
// number of milliseconds (0 to 10000) when set; else 100, or 300 when the
// session runs over ssh, where the bytes of one key may arrive tens of
// milliseconds apart.
int EscDelayMs(const char* escdelay, bool remote);
// The same from the environment (ESCDELAY, SSH_CONNECTION, SSH_TTY).
int EscDelayFromEnvironment();

class TerminalInput {
 public:
  TerminalInput(TerminalSession& session, int escape_delay_ms) : session_(session), escape_delay_ms_(escape_delay_ms) {}

  // Learns the terminal's own key sequences and turns mouse reports on
  // when wanted and the terminal has them.
  void Start(bool want_mouse);

  bool HasMouse() const { return mouse_enabled_; }
  void EnableMouse(bool on) const;
  // Bytes that turn mouse reports off, for the restore.
  std::string RestoreBytes() const;

  // Reads and decodes what arrives within wait_ms (see Console::Pump).
  // check_notices runs after every wake-up to handle resize and resume.
  void Pump(int wait_ms, const std::function<void()>& check_notices);

  std::optional<int> PopKey();
  void ClearKeys() { keys_.clear(); }
  MouseStatus Mouse() const { return mouse_; }
  MousePressInfo TakePresses(int button);

  // While on, everything typed or clicked is dropped (the screen shows
  // the too-small notice, so no key may act on what the user cannot see).
  void SetIgnoring(bool on);
  // Mouse reports name terminal rows; this tells which screen row each
  // terminal row shows.
  void SetRowFold(const RowFold& fold) { fold_ = fold; }

 private:
  bool ReadInput();
  void DecodeInput();
  void HandleMouse(const MouseReport& report);

  TerminalSession& session_;
  int escape_delay_ms_;
  bool mouse_enabled_ = false;
  bool ignoring_ = false;
  RowFold fold_;

  KeyDecoder decoder_;
  std::uint64_t pending_since_ms_ = 0;
  bool input_closed_ = false;  // the terminal hung up
  std::deque<int> keys_;
  MouseStatus mouse_{};
  MousePressInfo presses_[3]{};
  int pressed_this_pump_ = 0;  // button bits pressed in this batch
  int deferred_releases_ = 0;  // their releases, applied next Pump
};

std::uint64_t MonotonicMs();

}  // namespace kelvo
