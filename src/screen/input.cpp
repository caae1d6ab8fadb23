// Keyboard and mouse merged into one key code. Keys stuffed by the program
// come first, then the console's keys; with no key, a single held mouse
// button is reported with the pointer's cell.
#include "screen/input.h"

#include <algorithm>
#include <deque>
#include <optional>

#include "core/error_cell.h"
#include "platform/key_decoder.h"
#include "platform/printer_port.h"
#include "platform/signals.h"
#include "screen/shutdown_request.h"
#include "screen/toolbox_state.h"
#include "screen/video.h"

namespace kelvo {
namespace {

// How long an input poll with nothing waiting sleeps on the terminal. A
// key or click ends the sleep at once, so this only sets how often an idle
// screen wakes up (the clock, a held button): few enough wake-ups that an
// idle screen costs next to no CPU.
constexpr int kIdleWaitMs = 25;
constexpr std::size_t kStuffLimit = 15;

std::deque<int> g_stuffed;
void (*g_idle_work)() = nullptr;
void (*g_wait_leave)() = nullptr;
void (*g_wait_enter)() = nullptr;

// The program waits for a key while one lives.
class Waiting {
 public:
  Waiting() {
    if (g_wait_leave != nullptr) g_wait_leave();
  }
  ~Waiting() {
    if (g_wait_enter != nullptr) g_wait_enter();
  }
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;
};
bool g_insert_lock = false;
bool g_mouse_present = false;
struct {
  int top = 1, left = 1, bottom = kScreenRows, right = kScreenCols;
} g_mouse_window;

MouseStatus ConfinedMouse() {
  MouseStatus m = ActiveConsole().Mouse();
  m.row = std::clamp(m.row, g_mouse_window.top, g_mouse_window.bottom);
  m.col = std::clamp(m.col, g_mouse_window.left, g_mouse_window.right);
  return m;
}

}  // namespace

namespace key {}  // namespace key

bool MouseReset() {
  g_mouse_present = ActiveConsole().HasMouse();
  g_mouse_window = {1, 1, kScreenRows, kScreenCols};
  if (g_mouse_present) {
    for (int b = 1; b <= 3; ++b) ActiveConsole().TakePresses(b);
  }
  return g_mouse_present;
}

bool MousePresent() { return g_mouse_present; }

void SetIdleWork(void (*work)()) { g_idle_work = work; }

void SetWaitWork(void (*leave)(), void (*enter)()) {
  g_wait_leave = leave;
  g_wait_enter = enter;
}

int GetKeyOrClick(int& row, int& col) {
  if (ShutdownRequested()) throw ShutdownRequest();
  if (!g_stuffed.empty()) {
    int k = g_stuffed.front();
    g_stuffed.pop_front();
    return k;
  }
  FlushScreen();
  Console& console = ActiveConsole();
  if (auto k = console.PopKey()) return *k;
  std::optional<int> key;
  {
    Waiting waiting;
    console.Pump(kIdleWaitMs);
    key = console.PopKey();
    if (!key && g_idle_work != nullptr) g_idle_work();
  }
  // Taking the turn to read again may have waited for another copy's save,
  // and a request to end gives that wait up.
  if (ShutdownRequested()) throw ShutdownRequest();
  if (key) return *key;
  if (!g_stuffed.empty()) {
    const int k = g_stuffed.front();
    g_stuffed.pop_front();
    return k;
  }
  if (!g_mouse_present) return 0;
  MouseStatus m = ConfinedMouse();
  int code = 0;
  switch (m.buttons) {
    case 1:
      code = key::kLeftButton;
      break;
    case 2:
      code = key::kRightButton;
      break;
    case 4:
      code = key::kMiddleButton;
      break;
    default:
      return 0;  // none, or more than one button held
  }
  row = m.row;
  col = m.col;
  return code;
}

int GetKeyOrClick() {
  int row = 0, col = 0;
  return GetKeyOrClick(row, col);
}

void WaitMouseRelease() {
  if (!g_mouse_present) return;
  FlushScreen();
  Console& console = ActiveConsole();
  {
    // A button held down is a wait for input like any other: other copies
    // of the program may save meanwhile.
    Waiting waiting;
    while (console.Mouse().buttons != 0) {
      if (ShutdownRequested()) break;
      console.Pump(kIdleWaitMs);
    }
  }
  if (ShutdownRequested()) throw ShutdownRequest();
  // The press just waited out has been acted on: forget it, so a screen
  // that counts presses (the form editor) does not take it for a new click.
  for (int button = 1; button <= 3; ++button) console.TakePresses(button);
}

MousePressInfo MousePresses(int button) {
  if (!g_mouse_present) return {};
  MousePressInfo info = ActiveConsole().TakePresses(button);
  info.row = std::clamp(info.row, g_mouse_window.top, g_mouse_window.bottom);
  info.col = std::clamp(info.col, g_mouse_window.left, g_mouse_window.right);
  return info;
}

MouseStatus MouseState() {
  if (!g_mouse_present) return {};
  return ConfinedMouse();
}

void SetMouseWindow(int top, int left, int bottom, int right) {
  if (!g_mouse_present) return;
  g_mouse_window = {std::max(1, top), std::max(1, left), std::min(kScreenRows, bottom), std::min(kScreenCols, right)};
}

// The terminal draws its own pointer; there is nothing to hide or show.
void HideMouse() {}
void ShowMouse() {}

bool InsertLock() { return g_insert_lock; }
void SetInsertLock(bool on) { g_insert_lock = on; }

void PutBackKey(int key) { g_stuffed.push_back(key); }

void StuffKeys(std::string_view keys) {
  g_stuffed.clear();
  for (std::size_t i = 0; i < keys.size() && g_stuffed.size() < kStuffLimit; ++i) {
    unsigned char c = static_cast<unsigned char>(keys[i]);
    if (c == 0 && i + 1 < keys.size()) {
      g_stuffed.push_back(-static_cast<int>(static_cast<unsigned char>(keys[++i])));
    } else {
      g_stuffed.push_back(c);
    }
  }
}

void ResetInputState() {
  g_stuffed.clear();
  g_insert_lock = false;
  g_mouse_present = false;
  g_mouse_window = {1, 1, kScreenRows, kScreenCols};
}

void ResetToolboxState() {
  ResetScreenState();
  ResetInputState();
  // The file services' printer devices LPT1..LPT9 open the platform's
  // printer ports.
  SetPrinterPortOpener(OpenPrinterPort);
  SetError(0);
}

}  // namespace kelvo
