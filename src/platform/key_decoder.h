// Turns the bytes a terminal sends into PC key codes and mouse reports.
//
// Understood: plain and control characters, UTF-8 text (converted to the
// PC character set; characters it lacks are dropped, stray bytes are read
// as Latin-1), Esc-prefixed Alt keys, the CSI and SS3 key sequences of
// xterm, tmux/screen, rxvt and the Linux console (with xterm modifier
// parameters), extra sequences taken from the terminal description, and
// xterm mouse reports (SGR 1006 and the old X10 form).
//
// An Esc at the end of the bytes so far may start a sequence or be the Esc
// key; the decoder holds it until more bytes come or the caller, after a
// short wait with nothing new, calls FlushPending().
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_codes.h"

namespace kelvo {

// One mouse report from the terminal.
struct MouseReport {
  enum class Action { kPress, kRelease, kMotion, kWheel };
  Action action = Action::kPress;
  int button = 0;  // 1 left, 2 right, 3 middle; 0 when unknown (X10 release)
  int row = 1;     // 1-based terminal cell
  int col = 1;
};

struct InputEvent {
  enum class Kind { kKey, kMouse };
  Kind kind = Kind::kKey;
  int key = 0;
  MouseReport mouse;

  static InputEvent Key(int code) { return {Kind::kKey, code, {}}; }
  static InputEvent Mouse(const MouseReport& m) { return {Kind::kMouse, 0, m}; }
};

class KeyDecoder {
 public:
  // Adds the bytes the terminal sent.
  void Feed(std::string_view bytes);

  // The next complete event, or nothing while the bytes so far are
  // consumed or only start a sequence.
  std::optional<InputEvent> Next();

  // True when bytes are held that may start a longer sequence.
  bool HasPending() const { return !buffer_.empty(); }

  // No more bytes came in time: what is held is read as typed (a lone Esc
  // becomes the Esc key). Next() then returns the events.
  void FlushPending();

  // Registers a terminal-specific sequence (from the terminal
  // description) for a key; checked before the built-in rules.
  void AddSequence(std::string sequence, int key);

  // Drops everything held.
  void Clear();

 private:
  enum class Parse { kEvent, kConsumed, kNeedMore };
  Parse ParseOne(InputEvent& event, std::size_t& used) const;
  Parse ParseEscape(InputEvent& event, std::size_t& used) const;
  Parse ParseCsi(InputEvent& event, std::size_t& used) const;
  Parse ParseSs3(InputEvent& event, std::size_t& used) const;
  Parse ParseText(InputEvent& event, std::size_t& used) const;

  struct Sequence {
    std::string bytes;
    int key;
  };
  std::vector<Sequence> sequences_;
  std::string buffer_;
  bool flushing_ = false;  // read held bytes as complete
};

}  // namespace kelvo
