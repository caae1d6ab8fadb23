#include "platform/terminal_session.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/signals.h"

// term.h defines macros with common names; none of them is needed below.
#undef lines
#undef columns
#undef buttons

namespace kelvo {
namespace {

// What the signal handlers write and set to give the terminal back;
// prepared in advance because a signal handler may not build it.
char g_restore_bytes[512];
std::size_t g_restore_length = 0;
struct termios g_original_termios;
bool g_have_original = false;

void RestoreFromSignal() {
  std::size_t done = 0;
  while (done < g_restore_length) {
    const ssize_t n = write(STDOUT_FILENO, g_restore_bytes + done, g_restore_length - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (g_have_original) tcsetattr(STDIN_FILENO, TCSANOW, &g_original_termios);
}

std::string TermName() {
  const char* term = std::getenv("TERM");
  return term ? term : "";
}

std::string UnusableTerminal() { return "cannot use the terminal type \"" + TermName() + "\""; }

bool KernelSize(int& rows, int& cols) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
  rows = size.ws_row;
  cols = size.ws_col;
  return true;
}

// The xterm window operation that sets the text area's height (the width
// parameter left out keeps the width).
std::string HeightRequest(int rows) { return "\x1b[8;" + std::to_string(rows) + "t"; }

}  // namespace

const char* TerminalCapability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1) || *value == '\0') return nullptr;
  return value;
}

namespace {
std::string* g_tputs_sink = nullptr;
int AppendToSink(int c) {
  g_tputs_sink->push_back(static_cast<char>(c));
  return c;
}
}  // namespace

std::string TerminalBytes(const char* capability_text) {
  std::string out;
  if (capability_text == nullptr) return out;
  g_tputs_sink = &out;
  tputs(capability_text, 1, AppendToSink);
  g_tputs_sink = nullptr;
  return out;
}

std::string CapabilityBytes(const char* name) { return TerminalBytes(TerminalCapability(name)); }

bool TerminalSession::CheckUsable(std::string* error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    if (error) *error = "standard input and output must be a terminal";
    return false;
  }
  // A terminal description that cannot place the cursor (TERM=dumb, a
  // printing terminal) would show the screens as one garbled line.
  int status = 0;
  TERMINAL* const previous = cur_term;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
    if (error) *error = UnusableTerminal();
    return false;
  }
  const bool usable = TerminalCapability("cup") != nullptr && tigetflag(const_cast<char*>("hc")) <= 0;
  TERMINAL* const probe = cur_term;
  set_curterm(previous);
  del_curterm(probe);
  if (!usable && error) *error = UnusableTerminal();
  return usable;
}

bool TerminalSession::Start(std::string* error) {
  if (!CheckUsable(error)) return false;
  // Signal handlers go in before ncurses starts so that ncurses leaves
  // them alone.
  InstallSignalHandlers();

  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);

  g_have_original = tcgetattr(STDIN_FILENO, &g_original_termios) == 0;

  if (newterm(nullptr, stdout, stdin) == nullptr) {
    if (error) *error = UnusableTerminal();
    return false;
  }
  open_ = true;

  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  typeahead(-1);  // input is read by the console, not by ncurses

  // Keys reach the program unchanged: no flow control (Ctrl-S / Ctrl-Q),
  // no CR/LF translation, no literal-next (Ctrl-V). Ctrl-C still raises
  // SIGINT, which asks for the orderly shut-down, and Ctrl-Z stops.
  termios mode{};
  if (tcgetattr(STDIN_FILENO, &mode) == 0) {
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
    mode.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    def_prog_mode();
  }
  WriteRaw(kAltKeysAsEscape);
  BuildRestoreString();
  SetTerminalRestoreHook(RestoreFromSignal);
  return true;
}

void TerminalSession::Close() {
  if (!open_) return;
  open_ = false;
  SetTerminalRestoreHook(nullptr);
  if (!restore_prefix_.empty()) WriteRaw(restore_prefix_);
  WriteRaw(kAltKeysBack);
  int rows = 0, cols = 0;
  if (grew_ && KernelSize(rows, cols) && rows == 25) WriteRaw(HeightRequest(24));
  grew_ = false;
  curs_set(1);
  endwin();
  if (g_have_original) tcsetattr(STDIN_FILENO, TCSANOW, &g_original_termios);
}

void TerminalSession::Resume() {
  // While stopped the terminal belonged to the shell, which may have
  // changed its modes and moved or shown the cursor.
  reset_prog_mode();
  WriteRaw(CapabilityBytes("smcup"));
  WriteRaw(kAltKeysAsEscape);
}

void TerminalSession::SetRestorePrefix(std::string bytes) {
  if (bytes == restore_prefix_) return;
  restore_prefix_ = std::move(bytes);
  if (open_) BuildRestoreString();
}

void TerminalSession::AskForFullHeight() {
  int rows = 0, cols = 0;
  if (!open_ || !KernelSize(rows, cols) || rows != 24) return;
  if (TermName().rfind("linux", 0) == 0) return;  // the Linux console cannot
  WriteRaw(HeightRequest(25));
  // An xterm answers within a few milliseconds; other terminals ignore
  // the request, and the screen is then shown folded into 24 rows.
  for (int waited = 0; waited < 150; waited += 10) {
    pollfd pfd{SignalWakeFd(), POLLIN, 0};
    poll(&pfd, SignalWakeFd() >= 0 ? 1 : 0, 10);
    if (KernelSize(rows, cols) && rows >= 25) {
      grew_ = true;
      BuildRestoreString();
      return;
    }
  }
}

TerminalSession::Size TerminalSession::UpdateSize() {
  int rows = LINES, cols = COLS;
  KernelSize(rows, cols);
  if (rows != LINES || cols != COLS) resizeterm(rows, cols);
  BuildRestoreString();
  return {LINES, COLS};
}

void TerminalSession::WriteRaw(std::string_view bytes) const {
  std::fflush(stdout);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

void TerminalSession::BuildRestoreString() {
  std::string bytes = restore_prefix_ + kAltKeysBack;
  if (grew_) bytes += HeightRequest(24);
  for (const char* cap : {"sgr0", "cnorm", "rmcup"}) bytes += CapabilityBytes(cap);
  if (!TerminalCapability("rmcup")) {
    // No alternate screen: leave the cursor on the last line.
    if (const char* cup = TerminalCapability("cup")) bytes += TerminalBytes(tiparm(cup, std::max(LINES - 1, 0), 0));
    bytes += "\r\n";
  }
  g_restore_length = std::min(bytes.size(), sizeof g_restore_bytes);
  std::memcpy(g_restore_bytes, bytes.data(), g_restore_length);
}

}  // namespace kelvo
