// Taking a terminal over and giving it back: the terminal description and
// its modes, the alternate screen, the bytes that put the terminal back
// even from a signal handler, Ctrl-Z and fg, and the request that a window
// of 24 rows grow to the 25 rows of the screen.
#pragma once

#include <string>
#include <string_view>

namespace kelvo {

// A string capability of the terminal description in use, or nullptr
// when the terminal lacks it. Its text may hold padding ("$<2>"): what is
// sent to the terminal goes through TerminalBytes.
const char* TerminalCapability(const char* name);
// The bytes to send for a capability's text (padding honoured or dropped,
// never sent as text); empty for nullptr.
std::string TerminalBytes(const char* capability_text);
// The bytes of a capability, empty when the terminal lacks it.
std::string CapabilityBytes(const char* name);

// Asks an xterm to send Alt with a key as Esc and the key (its modes
// metaSendsEscape and altSendsEscape), the modes as they were saved
// first; and the request that puts them back. Other terminals ignore both.
inline constexpr char kAltKeysAsEscape[] = "\x1b[?1036;1039s\x1b[?1036h\x1b[?1039h";
inline constexpr char kAltKeysBack[] = "\x1b[?1036;1039r";

class TerminalSession {
 public:
  TerminalSession() = default;
  ~TerminalSession() { Close(); }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Whether standard input and output are a terminal the program can
  // drive (a known type that can place the cursor: not "dumb"). Takes
  // nothing over and writes nothing; *error says why not.
  static bool CheckUsable(std::string* error);

  // Takes the terminal over: signal handlers, locale, terminal modes,
  // ncurses. False, with *error set, when the terminal is unusable.
  bool Start(std::string* error);
  // Gives the terminal back in its original state; safe to repeat.
  void Close();
  bool IsOpen() const { return open_; }

  // Back from a stop (Ctrl-Z, then fg): the terminal modes and the
  // alternate screen again. The caller then redraws everything.
  void Resume();

  // Bytes the restore writes first (mouse reports off, cursor shape
  // back), kept ready for the signal handlers.
  void SetRestorePrefix(std::string bytes);

  // A terminal of exactly 24 rows that may honour the xterm window
  // operation is asked to grow to 25; waits briefly for the answer.
  // Close asks it back to 24 rows when it grew.
  void AskForFullHeight();

  // The terminal's size as the kernel reports it ({rows, columns}), and
  // ncurses told about it.
  struct Size {
    int rows = 0;
    int cols = 0;
  };
  Size UpdateSize();

  bool Utf8() const { return utf8_; }
  void WriteRaw(std::string_view bytes) const;

 private:
  void BuildRestoreString();

  bool open_ = false;
  bool utf8_ = true;
  bool grew_ = false;  // the window was asked to grow from 24 to 25 rows
  std::string restore_prefix_;
};

}  // namespace kelvo
