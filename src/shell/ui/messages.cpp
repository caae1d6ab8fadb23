#include "shell/ui/messages.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "screen/input.h"
#include "screen/menu_driver.h"
#include "screen/sound_time.h"
#include "screen/video.h"

namespace kelvo {
namespace {

// Sounds the message tone, waits for a key or a click (and the button's
// release) and closes the message's window.
void AwaitKeyAndClose() {
  ShowMouse();
  Tone(220, 6);
  int key = 0;
  do {
    key = GetKeyOrClick();
    ShowClock();
  } while (key == 0);
  WaitMouseRelease();
  HideMouse();
  CloseWindow();
}

// Longest texts whose boxes and shadows still fit on the screen.
constexpr std::size_t kMaxMessage = 72;
constexpr std::size_t kMaxQuestion = 70;
// Where PressAnyKey writes "Press any key".
constexpr int kPromptRow = 12, kPromptLeft = 34, kPromptRight = 46;

std::string g_clock_shown;

}  // namespace

void PressAnyKey(std::string_view text) {
  if (text.size() > kMaxMessage) text = text.substr(0, kMaxMessage);
  int length = static_cast<int>(text.size());
  HideCursor();
  int c = (80 - length) / 2 + 1;
  HideMouse();
  // A text shorter than "Press any key" gets a box narrower than the
  // prompt, which then overhangs it; the cells under the prompt are kept
  // so that closing the box restores every cell the message wrote.
  const RegionBuffer under_prompt = SaveRegion(kPromptRow, kPromptLeft, kPromptRow, kPromptRight);
  WindowBox(0, 1, 8, c - 2, 13, length + c + 1, 79, 79);
  PrintAt(text, 10, c, 79);
  PrintAt("Press any key", kPromptRow, kPromptLeft, 71);
  AwaitKeyAndClose();
  RestoreRegion(kPromptRow, kPromptLeft, kPromptRow, kPromptRight, under_prompt);
  ShowMouse();
}

void PressAnyKeyWrapped(std::string_view text) {
  // Words to lines of at most kMaxMessage characters; a word longer than
  // a line is cut.
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string word(text.substr(at, std::min(end - at, kMaxMessage)));
    at = end + 1;
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > kMaxMessage) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  if (lines.size() <= 1) {
    PressAnyKey(lines.empty() ? std::string_view() : std::string_view(lines[0]));
    return;
  }
  if (lines.size() > 8) lines.resize(8);
  int length = 0;
  for (const std::string& l : lines) length = std::max(length, static_cast<int>(l.size()));
  const int count = static_cast<int>(lines.size());
  const int top = 12 - (count + 3) / 2;
  const int c = (80 - length) / 2 + 1;
  const int prompt_row = top + count + 2;
  HideCursor();
  HideMouse();
  WindowBox(0, 1, top, c - 2, prompt_row + 1, length + c + 1, 79, 79);
  for (int i = 0; i < count; ++i) PrintAt(lines[static_cast<std::size_t>(i)], top + 1 + i, c, 79);
  PrintAt("Press any key", prompt_row, 34, 71);
  AwaitKeyAndClose();
  ShowMouse();
}

bool AskYesNo(std::string_view question, bool yes_preset) {
  if (question.size() > kMaxQuestion) question = question.substr(0, kMaxQuestion);
  int length = static_cast<int>(question.size());
  int c = (80 - length) / 2 - 1;
  HideMouse();
  WindowBox(0, 1, 10, c - 2, 12, length + c + 3, 112, 112);
  PrintAt(question, 11, c, 112);
  const char preset = yes_preset ? 'Y' : 'N';
  PrintAt(std::string(1, preset), 11, length + c + 1, 79);
  LocateCursor(11, length + c + 1);
  ShowCursor();
  ShowMouse();
  int key = 0;
  for (;;) {
    key = GetKeyOrClick();
    ShowClock();
    if (key == key::kEnter || key == key::kEsc || key == 'Y' || key == 'y' || key == 'N' || key == 'n' ||
        key >= key::kLeftButton)
      break;
  }
  HideMouse();
  HideCursor();
  if (key == 'Y' || key == 'y' || key == 'N' || key == 'n') {
    char upper = static_cast<char>(key == 'y' || key == 'Y' ? 'Y' : 'N');
    PrintAt(std::string(1, upper), 11, length + c + 1, 79);
    WaitTicks(2);
  }
  // A button answer waits for its release so the button does not act again
  // on the screen below.
  if (key >= key::kLeftButton) WaitMouseRelease();
  CloseWindow();
  ShowMouse();
  bool yes = (key == key::kEnter && yes_preset) || key == 'Y' || key == 'y' || key == key::kLeftButton;
  ShowCursor();
  return yes;
}

std::string ClockText(int hour, int minute) {
  const char* suffix = hour >= 12 ? " pm" : " am";
  int h = hour % 12;
  if (h == 0) h = 12;
  char text[16];
  std::snprintf(text, sizeof text, "%2d:%02d%s", h, minute % 60, suffix);
  return text;
}

void ShowClock(bool force) {
  TimeOfDay now = Now();
  std::string text = ClockText(now.hour, now.minute);
  if (text == g_clock_shown && !force) return;
  HideMouse();
  PrintAt(" " + text + " ", 1, 71, 31);
  ShowMouse();
  g_clock_shown = text;
}

void ShowModeLabel(int mode) {
  const char* label = mode == 1 ? "  Add   " : mode == 2 ? " Browse " : " Search ";
  PrintAt(label, 1, 1, 31);
}

void ShowRecordStatus(bool closed) {
  HideMouse();
  PrintAt(closed ? " Closed " : " Open   ", 1, 10, 31);
  ShowMouse();
}

int ModeMenu() {
  HideMouse();
  WindowBox(0, 1, 2, 1, 6, 24, 112, 112);
  ShowMouse();
  HideCursor();
  Menu menu;
  menu.items = {" Go to ADD mode    ", " Go to BROWSE mode ", " Go to SEARCH mode "};
  menu.hot_positions = {7, 7, 7};
  menu.base_row = 3;
  menu.base_col = 2;
  menu.row_gap = 0;
  menu.columns = 1;
  menu.column_gap = 0;
  menu.choice = 0;
  menu.normal_attr = 112;
  menu.highlight_attr = 15;
  menu.hot_attr = 127;
  menu.state = menu_state::kDraw;
  while (menu.state != menu_state::kFinished) {
    menu.base_row = 3;
    menu.base_col = 2;
    MenuDriver(menu);
    ShowClock();
    if (menu.key == key::kRightButton) {
      menu.choice = -1;
      menu.state = menu_state::kFinished;
    }
  }
  int choice = menu.choice;
  menu.state = menu_state::kRelease;
  MenuDriver(menu);
  WaitMouseRelease();
  HideMouse();
  CloseWindow();
  ShowMouse();
  ShowCursor();
  return choice;
}

void OpenNotice(std::string_view text) {
  WindowBox(0, 1, 10, 20, 12, 60, 112, 112);
  PrintAt(text.substr(0, 35), 11, 25, 112);  // inside the frame
  FlushScreen();
}

void CloseNotice() { CloseWindow(); }

void SuccessTone() { Tone(1500, 4); }
void EndOfTableTone() { Tone(110, 1); }

}  // namespace kelvo
