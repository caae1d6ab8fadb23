#include "platform/terminal_console.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/cp437.h"
#include "platform/signals.h"

// term.h defines macros with common names; none of them is needed below.
#undef lines
#undef columns
#undef buttons

namespace kelvo {
namespace {

constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
constexpr std::size_t kMaxQueuedKeys = 4096;

// What the fatal-signal path writes and sets to give the terminal back;
// prepared in advance because a signal handler may not build it.
char g_restore_bytes[512];
std::size_t g_restore_length = 0;
struct termios g_original_termios;
bool g_have_original = false;
TerminalConsole* g_open_console = nullptr;
bool g_atexit_registered = false;

void RestoreFromSignal() {
  std::size_t done = 0;
  while (done < g_restore_length) {
    const ssize_t n = write(STDOUT_FILENO, g_restore_bytes + done, g_restore_length - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (g_have_original) tcsetattr(STDIN_FILENO, TCSANOW, &g_original_termios);
}

void CloseAtExit() {
  if (g_open_console) g_open_console->Close();
}

// A terminfo string capability, or nullptr when the terminal lacks it.
const char* Capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1) || *value == '\0') return nullptr;
  return value;
}

bool TermNameStartsWith(std::initializer_list<const char*> prefixes) {
  const char* term = std::getenv("TERM");
  if (!term) return false;
  for (const char* p : prefixes) {
    if (std::strncmp(term, p, std::strlen(p)) == 0) return true;
  }
  return false;
}

// A CP437 code in the terminal's own line-drawing set or ASCII, for
// locales without UTF-8.
chtype NarrowGlyph(std::uint8_t code) {
  if (code >= 32 && code < 127) return code;
  switch (code) {
    case 196: case 205: return ACS_HLINE;
    case 179: case 186: return ACS_VLINE;
    case 218: case 201: case 213: case 214: return ACS_ULCORNER;
    case 191: case 187: case 184: case 183: return ACS_URCORNER;
    case 192: case 200: case 212: case 211: return ACS_LLCORNER;
    case 217: case 188: case 190: case 189: return ACS_LRCORNER;
    case 195: case 204: case 198: case 199: return ACS_LTEE;
    case 180: case 185: case 181: case 182: return ACS_RTEE;
    case 194: case 203: case 209: case 210: return ACS_TTEE;
    case 193: case 202: case 207: case 208: return ACS_BTEE;
    case 197: case 206: case 216: case 215: return ACS_PLUS;
    case 176: case 177: case 178: return ACS_CKBOARD;
    case 219: case 220: case 221: case 222: case 223: case 254: return ACS_BLOCK;
    case 24: case 30: return ACS_UARROW;
    case 25: case 31: return ACS_DARROW;
    case 26: case 16: return ACS_RARROW;
    case 27: case 17: return ACS_LARROW;
    case 248: return ACS_DEGREE;
    case 241: return ACS_PLMINUS;
    case 242: return ACS_GEQUAL;
    case 243: return ACS_LEQUAL;
    case 227: return ACS_PI;
    case 156: return ACS_STERLING;
    case 4: return ACS_DIAMOND;
    case 7: case 249: case 250: return ACS_BULLET;
    case 0: case 255: return ' ';
    default: break;
  }
  // A single-byte locale (Latin-1 ...) may have the character.
  const int narrow = std::wctob(static_cast<wint_t>(Cp437ToUnicode(code)));
  if (narrow != EOF && narrow >= 32) return static_cast<unsigned char>(narrow);
  return '?';
}

std::uint64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

}  // namespace

TerminalConsole::TerminalConsole(const Options& options) : options_(options) {}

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
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    if (error) *error = "standard input and output must be a terminal";
    return false;
  }
  // Signal handlers go in before ncurses starts so that ncurses leaves
  // them alone.
  InstallSignalHandlers();

  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);

  g_have_original = tcgetattr(STDIN_FILENO, &g_original_termios) == 0;

  if (newterm(nullptr, stdout, stdin) == nullptr) {
    if (error) {
      const char* term = std::getenv("TERM");
      *error = std::string("cannot use the terminal type \"") + (term ? term : "") + "\"";
    }
    return false;
  }
  open_ = true;
  g_open_console = this;
  if (!g_atexit_registered) {
    g_atexit_registered = true;
    std::atexit(CloseAtExit);
  }

  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  typeahead(-1);  // input is read here, not by ncurses
  curs_set(0);
  cursor_visibility_ = 0;

  // Keys reach the program unchanged: no flow control (Ctrl-S / Ctrl-Q),
  // no CR/LF translation, no literal-next (Ctrl-V). Ctrl-C still raises
  // SIGINT, which asks for the orderly shut-down.
  termios mode{};
  if (tcgetattr(STDIN_FILENO, &mode) == 0) {
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
    mode.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    def_prog_mode();
  }

  ChooseColours();
  RegisterTerminfoKeys();
  mouse_enabled_ = options_.mouse && Capability("kmous") != nullptr;
  EnableMouse(mouse_enabled_);
  BuildRestoreString();
  SetTerminalRestoreHook(RestoreFromSignal);

  HandleResize();
  return true;
}

void TerminalConsole::Close() {
  if (!open_) return;
  open_ = false;
  SetTerminalRestoreHook(nullptr);
  EnableMouse(false);
  if (cursor_shape_ >= 0) {
    if (const char* se = Capability("Se")) {
      WriteRaw(se);
    } else {
      WriteRaw("\x1b[0 q");
    }
  }
  curs_set(1);
  endwin();
  if (g_have_original) tcsetattr(STDIN_FILENO, TCSANOW, &g_original_termios);
  if (g_open_console == this) g_open_console = nullptr;
}

void TerminalConsole::WriteRaw(const std::string& bytes) {
  std::fflush(stdout);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

void TerminalConsole::EnableMouse(bool on) {
  if (!mouse_enabled_) return;
  WriteRaw(on ? kMouseOn : kMouseOff);
}

void TerminalConsole::ChooseColours() {
  const char* no_colour = std::getenv("NO_COLOR");
  if (!options_.allow_colour || (no_colour && *no_colour) || !has_colors()) {
    depth_ = ColourDepth::kMonochrome;
    return;
  }
  if (start_color() != OK || COLORS < 8 || COLOR_PAIRS < 16) {
    depth_ = ColourDepth::kMonochrome;
    return;
  }
  depth_ = COLORS >= 16 ? ColourDepth::kSixteen : ColourDepth::kEight;
  pairs_.assign(256, -1);
  next_pair_ = 1;
  if (depth_ == ColourDepth::kEight) {
    // 64 combinations but only 63 free pairs: the most common one, light
    // grey on black, takes pair 0.
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    pairs_[7 * 16 + 0] = 0;
  }
}

short TerminalConsole::PairFor(int fg, int bg) {
  const int index = (fg & 15) * 16 + (bg & 15);
  if (pairs_[index] >= 0) return pairs_[index];
  if (next_pair_ < COLOR_PAIRS && next_pair_ < 0x7fff &&
      init_pair(next_pair_, static_cast<short>(fg), static_cast<short>(bg)) == OK) {
    pairs_[index] = next_pair_++;
    return pairs_[index];
  }
  // Out of pairs: keep at least the background right.
  for (int f = 0; f < 16; ++f) {
    if (pairs_[f * 16 + (bg & 15)] >= 0) return pairs_[f * 16 + (bg & 15)];
  }
  return 0;
}

void TerminalConsole::RegisterTerminfoKeys() {
  // The keys as this terminal describes them, for terminals whose
  // sequences the built-in rules do not know.
  static constexpr struct {
    const char* cap;
    int key;
  } kKeys[] = {
      {"kf1", pc_key::kF1},   {"kf2", pc_key::kF2},   {"kf3", pc_key::kF3},
      {"kf4", pc_key::kF4},   {"kf5", pc_key::kF5},   {"kf6", pc_key::kF6},
      {"kf7", pc_key::kF7},   {"kf8", pc_key::kF8},   {"kf9", pc_key::kF9},
      {"kf10", pc_key::kF10}, {"kf11", pc_key::kF11}, {"kf12", pc_key::kF12},
      {"khome", pc_key::kHome}, {"kend", pc_key::kEnd}, {"kpp", pc_key::kPgUp},
      {"knp", pc_key::kPgDn},   {"kich1", pc_key::kIns}, {"kdch1", pc_key::kDel},
      {"kcuu1", pc_key::kUp},   {"kcud1", pc_key::kDown}, {"kcub1", pc_key::kLeft},
      {"kcuf1", pc_key::kRight}, {"kcbt", pc_key::kShiftTab},
  };
  for (const auto& k : kKeys) {
    if (const char* seq = Capability(k.cap)) decoder_.AddSequence(seq, k.key);
  }
}

void TerminalConsole::BuildRestoreString() {
  std::string bytes;
  if (mouse_enabled_) bytes += kMouseOff;
  if (cursor_shape_ >= 0) bytes += Capability("Se") ? Capability("Se") : "\x1b[0 q";
  for (const char* cap : {"sgr0", "cnorm", "rmcup"}) {
    if (const char* s = Capability(cap)) bytes += s;
  }
  if (!Capability("rmcup")) {
    // No alternate screen: leave the cursor on the last line.
    if (const char* cup = Capability("cup")) {
      if (const char* s = tiparm(cup, std::max(LINES - 1, 0), 0)) bytes += s;
    }
    bytes += "\r\n";
  }
  g_restore_length = std::min(bytes.size(), sizeof g_restore_bytes);
  std::memcpy(g_restore_bytes, bytes.data(), g_restore_length);
}

void TerminalConsole::HandleResize() {
  winsize size{};
  int rows = LINES, cols = COLS;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    cols = size.ws_col;
  }
  if (rows != LINES || cols != COLS) resizeterm(rows, cols);
  too_small_ = LINES < kScreenRows || COLS < kScreenCols;
  BuildRestoreString();
  FullRedraw();
}

void TerminalConsole::HandleResume() {
  // Back from a stop: the terminal was handed to the shell; take it again.
  reset_prog_mode();
  if (const char* smcup = Capability("smcup")) WriteRaw(smcup);
  EnableMouse(true);
  cursor_visibility_ = -1;
  cursor_shape_ = cursor_shape_ >= 0 ? -2 : -1;
  clearok(curscr, TRUE);
  HandleResize();
}

void TerminalConsole::FullRedraw() {
  shown_valid_ = false;
  erase();
  clearok(curscr, TRUE);
  if (too_small_) {
    DrawNotice();
    return;
  }
  if (have_latest_) {
    Present(latest_, latest_cursor_);
  } else {
    refresh();
  }
}

void TerminalConsole::DrawNotice() {
  curs_set(0);
  cursor_visibility_ = 0;
  const std::string lines[] = {
      "The screen needs a terminal of at least 80 x 25.",
      "This one is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".",
      "Please enlarge the window.",
  };
  const int first = std::max(0, LINES / 2 - 1);
  for (int i = 0; i < 3 && first + i < LINES; ++i) {
    const int width = static_cast<int>(lines[i].size());
    const int col = std::max(0, (COLS - width) / 2);
    mvaddnstr(first + i, col, lines[i].c_str(), std::max(0, COLS - col));
  }
  refresh();
}

void TerminalConsole::DrawCell(int row, int col, CellWord cell) {
  std::uint8_t ch = CellChar(cell);
  const TerminalStyle style = MapAttribute(CellAttr(cell), depth_, bright_backgrounds_);
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.underline) attrs |= A_UNDERLINE;
  if (style.reverse) attrs |= A_REVERSE;
  if (style.blink) attrs |= A_BLINK;
  if (style.invisible) ch = ' ';
  const short pair = depth_ == ColourDepth::kMonochrome ? 0 : PairFor(style.fg, style.bg);

  if (utf8_) {
    const wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(ch)), L'\0'};
    cchar_t glyph;
    setcchar(&glyph, text, attrs, pair, nullptr);
    mvadd_wch(row, col, &glyph);
  } else {
    mvaddch(row, col, NarrowGlyph(ch) | attrs | COLOR_PAIR(pair));
  }
}

void TerminalConsole::PlaceCursor(const CursorState& cursor) {
  const int visibility = cursor.visible ? (cursor.block ? 2 : 1) : 0;
  if (visibility != cursor_visibility_) {
    // curs_set fails on terminals that cannot change the cursor; the
    // console then simply keeps what the terminal shows.
    curs_set(visibility);
    cursor_visibility_ = visibility;
  }
  if (cursor.visible) {
    const int row = std::clamp(cursor.row, 1, kScreenRows) - 1;
    const int col = std::clamp(cursor.col, 1, kScreenCols) - 1;
    move(row, col);
  }
}

static bool SameCursor(const CursorState& a, const CursorState& b) {
  return a.visible == b.visible && a.block == b.block &&
         (!a.visible || (a.row == b.row && a.col == b.col));
}

void TerminalConsole::Present(const ScreenCells& cells, const CursorState& cursor) {
  if (&cells != &latest_) latest_ = cells;
  latest_cursor_ = cursor;
  have_latest_ = true;
  if (!open_ || too_small_) return;

  bool changed = !shown_valid_;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenCols; ++col) {
      const std::size_t i = static_cast<std::size_t>(row * kScreenCols + col);
      if (!shown_valid_ || cells[i] != shown_[i]) {
        DrawCell(row, col, cells[i]);
        changed = true;
      }
    }
  }
  if (!changed && SameCursor(cursor, shown_cursor_)) return;  // nothing to send
  shown_ = cells;
  shown_valid_ = true;
  shown_cursor_ = cursor;
  PlaceCursor(cursor);
  refresh();

  // Block cursor for insert mode, underline otherwise, where the terminal
  // can change the cursor style.
  if (cursor.visible) {
    const int shape = cursor.block ? 2 : 4;
    if (shape != cursor_shape_) {
      if (const char* ss = Capability("Ss")) {
        if (const char* s = tiparm(ss, shape)) WriteRaw(s);
        cursor_shape_ = shape;
      } else if (TermNameStartsWith({"xterm", "tmux", "rxvt", "alacritty", "foot", "kitty"})) {
        WriteRaw("\x1b[" + std::to_string(shape) + " q");
        cursor_shape_ = shape;
      }
      if (cursor_shape_ == shape) BuildRestoreString();
    }
  }
}

bool TerminalConsole::ReadInput() {
  if (input_closed_) return false;
  bool got = false;
  char buffer[4096];
  for (int rounds = 0; rounds < 64; ++rounds) {
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&pfd, 1, 0);
    if (ready <= 0) break;
    if (!(pfd.revents & POLLIN)) {
      if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        input_closed_ = true;
        RequestShutdown();
      }
      break;
    }
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      got = true;
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
    // End of input or an I/O error: the terminal is gone.
    input_closed_ = true;
    RequestShutdown();
    break;
  }
  return got;
}

void TerminalConsole::DecodeInput() {
  while (auto event = decoder_.Next()) {
    if (event->kind == InputEvent::Kind::kKey) {
      if (keys_.size() < kMaxQueuedKeys) keys_.push_back(event->key);
    } else if (mouse_enabled_) {
      HandleMouse(event->mouse);
    }
  }
  if (!decoder_.HasPending()) {
    pending_since_ms_ = 0;
  } else if (pending_since_ms_ == 0) {
    pending_since_ms_ = std::max<std::uint64_t>(NowMs(), 1);
  }
}

void TerminalConsole::HandleMouse(const MouseReport& report) {
  if (report.action == MouseReport::Action::kWheel) return;
  const int row = std::clamp(report.row, 1, kScreenRows);
  const int col = std::clamp(report.col, 1, kScreenCols);
  const int bit = report.button >= 1 && report.button <= 3 ? 1 << (report.button == 3 ? 2 : report.button - 1) : 0;
  switch (report.action) {
    case MouseReport::Action::kPress:
      if (!bit) return;
      mouse_.buttons |= bit;
      mouse_.row = row;
      mouse_.col = col;
      pressed_this_pump_ |= bit;
      {
        MousePressInfo& info = presses_[report.button - 1];
        ++info.count;
        info.row = row;
        info.col = col;
      }
      break;
    case MouseReport::Action::kRelease: {
      const int released = bit ? bit : mouse_.buttons;
      // A press and its release in the same batch: the release waits for
      // the next Pump, so the held button is seen at least once.
      const int deferred = released & pressed_this_pump_;
      deferred_releases_ |= deferred;
      mouse_.buttons &= ~(released & ~deferred);
      if (!deferred) {
        mouse_.row = row;
        mouse_.col = col;
      }
      break;
    }
    case MouseReport::Action::kMotion:
      mouse_.row = row;
      mouse_.col = col;
      break;
    case MouseReport::Action::kWheel:
      break;
  }
}

void TerminalConsole::CheckNotices() {
  if (TakeResumeNotice()) HandleResume();
  if (TakeResizeNotice()) HandleResize();
}

void TerminalConsole::Pump(int wait_ms) {
  if (!open_) {
    if (wait_ms > 0) Sleep(wait_ms);
    return;
  }
  // Releases held back from the previous batch take effect now.
  if (deferred_releases_) {
    mouse_.buttons &= ~deferred_releases_;
    deferred_releases_ = 0;
  }
  pressed_this_pump_ = 0;
  CheckNotices();

  const MouseStatus mouse_before = mouse_;
  const std::size_t keys_before = keys_.size();
  auto something_new = [&] {
    return keys_.size() != keys_before || mouse_.buttons != mouse_before.buttons ||
           mouse_.row != mouse_before.row || mouse_.col != mouse_before.col || ShutdownRequested();
  };

  // One poll per round: it returns at once when input is waiting, else
  // sleeps until input, a signal, the end of the wait or the end of the
  // Esc delay. An idle Pump costs a single system call.
  const auto esc_delay = static_cast<std::uint64_t>(std::max(options_.escape_delay_ms, 0));
  const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(std::max(wait_ms, 0));
  bool polled = false;
  for (;;) {
    const std::uint64_t now = NowMs();
    // A lone Esc that nothing followed in time is the Esc key.
    if (decoder_.HasPending() && now >= pending_since_ms_ + esc_delay) {
      decoder_.FlushPending();
      DecodeInput();
    }
    if (something_new() || (polled && now >= deadline)) break;

    std::uint64_t until = deadline;
    if (decoder_.HasPending()) until = std::min(until, pending_since_ms_ + esc_delay);
    const int timeout = static_cast<int>(std::min<std::uint64_t>(until > now ? until - now : 0, 60000));
    pollfd fds[2] = {{input_closed_ ? -1 : STDIN_FILENO, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
    const int ready = poll(fds, 2, timeout);
    polled = true;
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && fds[1].revents) DrainWakeups();
    CheckNotices();
    if (ready > 0 && fds[0].revents) {
      ReadInput();
      DecodeInput();
    }
  }
}

std::optional<int> TerminalConsole::PopKey() {
  if (keys_.empty()) return std::nullopt;
  const int key = keys_.front();
  keys_.pop_front();
  return key;
}

void TerminalConsole::ClearKeys() { keys_.clear(); }

MousePressInfo TerminalConsole::TakePresses(int button) {
  if (button < 1 || button > 3) return {};
  MousePressInfo info = presses_[button - 1];
  presses_[button - 1].count = 0;
  return info;
}

void TerminalConsole::SetBrightBackgrounds(bool on) {
  if (on == bright_backgrounds_) return;
  bright_backgrounds_ = on;
  shown_valid_ = false;
  if (open_ && have_latest_ && !too_small_) Present(latest_, latest_cursor_);
}

std::uint64_t TerminalConsole::NowMs() { return MonotonicMs(); }

void TerminalConsole::Sleep(int ms) {
  if (ms <= 0) return;
  timespec request{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  timespec remaining{};
  while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
}

void TerminalConsole::Beep(int frequency_hz) {
  if (frequency_hz <= 0 || !open_) return;
  beep();
}

}  // namespace kelvo
