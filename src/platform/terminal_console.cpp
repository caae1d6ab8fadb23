/*
 * Joins the terminal session, display and input into one console and keeps them in step. Open
 * refuses while another console is open; Start then takes the terminal over, registers a single
 * process-wide exit hook that closes whichever console is still open, starts display and input,
 * and sizes them. After each start, presentation, resume and close, the session's restore prefix
 * is rebuilt from the input's and display's restore bytes, so that handing the terminal back
 * undoes what they changed. Pump hands CheckNotices to the input as a callback for the resize and
 * resume flags.
 */
#include "platform/terminal_console.h"

#include <curses.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>

#include "platform/signals.h"

namespace kelvo {
namespace {

TerminalConsole* g_open_console = nullptr;
bool g_atexit_registered = false;

void CloseAtExit() {
  if (g_open_console) g_open_console->Close();
}

}  // namespace

TerminalConsole::TerminalConsole(const Options& options)
    : options_(options),
      display_(session_),
      input_(session_, options.escape_delay_ms >= 0 ? options.escape_delay_ms : EscDelayFromEnvironment()) {}

std::unique_ptr<TerminalConsole> TerminalConsole::Open(const Options& options, std::string* error) {
  if (g_open_console) {
    if (error) *error = "the terminal is already in use";
    return nullptr;
  }
  std::unique_ptr<TerminalConsole> console(new TerminalConsole(options));
  if (!console->Start(error)) return nullptr;
  return console;
}

TerminalConsole::~TerminalConsole() { Close(); }

bool TerminalConsole::Start(std::string* error) {
  if (!session_.Start(error)) return false;
  g_open_console = this;
  if (!g_atexit_registered) {
    g_atexit_registered = true;
    std::atexit(CloseAtExit);
  }
  display_.Start(options_.allow_colour);
  input_.Start(options_.mouse);
  UpdateRestore();
  session_.AskForFullHeight();
  Resized();
  return true;
}

void TerminalConsole::Close() {
  if (!session_.IsOpen()) return;
  UpdateRestore();
  session_.Close();
  if (g_open_console == this) g_open_console = nullptr;
}

void TerminalConsole::UpdateRestore() { session_.SetRestorePrefix(input_.RestoreBytes() + display_.RestoreBytes()); }

void TerminalConsole::Resized() {
  const TerminalSession::Size size = session_.UpdateSize();
  display_.Resize(size.rows, size.cols);
  // While the terminal is too small, input is ignored. The fold tells the input how terminal rows
  // map back to screen rows for clicks.
  input_.SetIgnoring(display_.TooSmall());
  input_.SetRowFold(display_.Fold());
}

void TerminalConsole::CheckNotices() {
  if (TakeResumeNotice()) {
    // Back from Ctrl-Z: take the terminal again and send everything anew.
    session_.Resume();
    input_.EnableMouse(true);
    // Forget makes the display resend the cursor state and repaint the whole terminal after the
    // stop.
    display_.Forget();
    session_.AskForFullHeight();
    Resized();
    UpdateRestore();
  }
  if (TakeResizeNotice()) Resized();
}

void TerminalConsole::Present(const ScreenCells& cells, const CursorState& cursor) {
  display_.Present(cells, cursor);
  input_.SetRowFold(display_.Fold());
  UpdateRestore();
}

void TerminalConsole::Pump(int wait_ms) {
  if (!session_.IsOpen()) {
    if (wait_ms > 0) Sleep(wait_ms);
    return;
  }
  input_.Pump(wait_ms, [this] { CheckNotices(); });
}

std::uint64_t TerminalConsole::NowMs() { return MonotonicMs(); }

void TerminalConsole::Sleep(int ms) {
  if (ms <= 0) return;
  // For example, 1500 ms becomes {1 s, 500000000 ns}. A sleep cut short by a signal continues with
  // the time that remains.
  timespec request{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  timespec remaining{};
  while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
}

void TerminalConsole::Beep(int frequency_hz) {
  if (frequency_hz <= 0 || !session_.IsOpen()) return;
  beep();
}

}  // namespace kelvo
