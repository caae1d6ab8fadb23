#include "platform/terminal_input.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/signals.h"

namespace kelvo {
namespace {

constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
constexpr std::size_t kMaxQueuedKeys = 4096;
constexpr int kLocalEscDelayMs = 100;
constexpr int kRemoteEscDelayMs = 300;
constexpr int kMaxEscDelayMs = 10000;

}  // namespace

std::uint64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

int EscDelayMs(const char* escdelay, bool remote) {
  if (escdelay && *escdelay) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(escdelay, &end, 10);
    if (errno == 0 && end != escdelay && *end == '\0' && value >= 0) {
      return static_cast<int>(std::min<long>(value, kMaxEscDelayMs));
    }
  }
  return remote ? kRemoteEscDelayMs : kLocalEscDelayMs;
}

int EscDelayFromEnvironment() {
  const char* connection = std::getenv("SSH_CONNECTION");
  const char* tty = std::getenv("SSH_TTY");
  const bool remote = (connection && *connection) || (tty && *tty);
  return EscDelayMs(std::getenv("ESCDELAY"), remote);
}

void TerminalInput::Start(bool want_mouse) {
  // The keys as this terminal describes them, for terminals whose
  // sequences the built-in rules do not know.
  static constexpr struct {
    const char* cap;
    int key;
  } kKeys[] = {
      {"kf1", key::kF1},     {"kf2", key::kF2},      {"kf3", key::kF3},        {"kf4", key::kF4},
      {"kf5", key::kF5},     {"kf6", key::kF6},      {"kf7", key::kF7},        {"kf8", key::kF8},
      {"kf9", key::kF9},     {"kf10", key::kF10},    {"kf11", key::kF11},      {"kf12", key::kF12},
      {"khome", key::kHome}, {"kend", key::kEnd},    {"kpp", key::kPgUp},      {"knp", key::kPgDn},
      {"kich1", key::kIns},  {"kdch1", key::kDel},   {"kcuu1", key::kUp},      {"kcud1", key::kDown},
      {"kcub1", key::kLeft}, {"kcuf1", key::kRight}, {"kcbt", key::kShiftTab},
  };
  for (const auto& k : kKeys) {
    if (const char* seq = TerminalCapability(k.cap)) decoder_.AddSequence(seq, k.key);
  }
  mouse_enabled_ = want_mouse && TerminalCapability("kmous") != nullptr;
  EnableMouse(true);
}

void TerminalInput::EnableMouse(bool on) const {
  if (mouse_enabled_) session_.WriteRaw(on ? kMouseOn : kMouseOff);
}

std::string TerminalInput::RestoreBytes() const { return mouse_enabled_ ? kMouseOff : ""; }

void TerminalInput::SetIgnoring(bool on) {
  if (on && !ignoring_) {
    // A button held when the screen went out of sight is let go: its
    // release would be dropped.
    mouse_.buttons = 0;
    deferred_releases_ = 0;
  }
  ignoring_ = on;
}

bool TerminalInput::ReadInput() {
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

void TerminalInput::DecodeInput() {
  while (auto event = decoder_.Next()) {
    if (ignoring_) continue;
    if (event->kind == InputEvent::Kind::kKey) {
      if (keys_.size() < kMaxQueuedKeys) keys_.push_back(event->key);
    } else if (mouse_enabled_) {
      HandleMouse(event->mouse);
    }
  }
  if (!decoder_.HasPending()) {
    pending_since_ms_ = 0;
  } else if (pending_since_ms_ == 0) {
    pending_since_ms_ = std::max<std::uint64_t>(MonotonicMs(), 1);
  }
}

void TerminalInput::HandleMouse(const MouseReport& report) {
  if (report.action == MouseReport::Action::kWheel) return;
  // The terminal row names the screen row drawn there.
  const int row = std::clamp(fold_.ScreenRow(std::max(report.row, 1)), 1, kScreenRows);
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

void TerminalInput::Pump(int wait_ms, const std::function<void()>& check_notices) {
  // Releases held back from the previous batch take effect now.
  if (deferred_releases_) {
    mouse_.buttons &= ~deferred_releases_;
    deferred_releases_ = 0;
  }
  pressed_this_pump_ = 0;
  check_notices();

  const MouseStatus mouse_before = mouse_;
  const std::size_t keys_before = keys_.size();
  auto something_new = [&] {
    return keys_.size() != keys_before || mouse_.buttons != mouse_before.buttons || mouse_.row != mouse_before.row ||
           mouse_.col != mouse_before.col || ShutdownRequested();
  };

  // One poll per round: it returns at once when input is waiting, else
  // sleeps until input, a signal, the end of the wait or the end of the
  // Esc delay. An idle Pump costs a single system call.
  const auto esc_delay = static_cast<std::uint64_t>(std::max(escape_delay_ms_, 0));
  const std::uint64_t deadline = MonotonicMs() + static_cast<std::uint64_t>(std::max(wait_ms, 0));
  bool polled = false;
  for (;;) {
    const std::uint64_t now = MonotonicMs();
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
    check_notices();
    if (ready > 0 && fds[0].revents) {
      ReadInput();
      DecodeInput();
    }
  }
}

std::optional<int> TerminalInput::PopKey() {
  if (keys_.empty()) return std::nullopt;
  const int key = keys_.front();
  keys_.pop_front();
  return key;
}

MousePressInfo TerminalInput::TakePresses(int button) {
  if (button < 1 || button > 3) return {};
  MousePressInfo info = presses_[button - 1];
  presses_[button - 1].count = 0;
  return info;
}

}  // namespace kelvo
