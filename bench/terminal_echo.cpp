// Terminal check tool: paints a test screen (box drawing, PC glyphs, the
// 16 colours on the 8 backgrounds) through the terminal console and shows
// every decoded key code and the mouse state. The end-to-end terminal
// tests drive it in tmux; it is also handy on a new terminal by hand.
//
//   bench_terminal_echo [--mono] [--no-mouse] [--blink] [--poll-ms N]
// --poll-ms: wait at most N ms per input poll (default 1000), as the
// program's polling loops do with a few milliseconds.
// Ctrl-Q leaves normally, Ctrl-K aborts (to see the terminal restored
// after a crash); SIGINT/SIGTERM/SIGHUP end through the normal path.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/signals.h"
#include "platform/terminal_console.h"

namespace {

using kelvo::ScreenCells;

void Put(ScreenCells& cells, int row, int col, std::string_view text, std::uint8_t attr) {
  for (char c : text) {
    if (row < 1 || row > kelvo::kScreenRows || col < 1 || col > kelvo::kScreenCols) return;
    cells[(row - 1) * kelvo::kScreenCols + (col - 1)] = kelvo::MakeCell(static_cast<std::uint8_t>(c), attr);
    ++col;
  }
}

void PutCode(ScreenCells& cells, int row, int col, std::uint8_t code, std::uint8_t attr) {
  cells[(row - 1) * kelvo::kScreenCols + (col - 1)] = kelvo::MakeCell(code, attr);
}

void PaintStatic(ScreenCells& cells, bool colour) {
  cells.fill(kelvo::MakeCell(' ', 0x07));
  Put(cells, 1, 1, "KELVO terminal echo", colour ? 0x1F : 0x70);
  Put(cells, 1, 60, colour ? "COLOUR" : "MONO", 0x07);
  // A double frame with a single-line divider.
  const std::uint8_t frame_attr = colour ? 0x1E : 0x07;
  PutCode(cells, 2, 1, 201, frame_attr);
  PutCode(cells, 2, 40, 187, frame_attr);
  PutCode(cells, 6, 1, 200, frame_attr);
  PutCode(cells, 6, 40, 188, frame_attr);
  for (int c = 2; c < 40; ++c) {
    PutCode(cells, 2, c, 205, frame_attr);
    PutCode(cells, 4, c, 196, frame_attr);
    PutCode(cells, 6, c, 205, frame_attr);
  }
  for (int r = 3; r <= 5; ++r) {
    PutCode(cells, r, 1, 186, frame_attr);
    PutCode(cells, r, 40, 186, frame_attr);
  }
  PutCode(cells, 4, 1, 199, frame_attr);
  PutCode(cells, 4, 40, 182, frame_attr);
  // Glyphs: codes 1..31 on row 3, a sample of high codes on row 5.
  for (int i = 1; i < 32; ++i) PutCode(cells, 3, 2 + i, static_cast<std::uint8_t>(i), 0x07);
  const std::uint8_t high[] = {130, 132, 148, 154, 156, 171, 176, 177, 178, 219, 220, 223,
                               224, 225, 227, 228, 230, 234, 236, 241, 246, 248, 251, 253};
  int col = 3;
  for (std::uint8_t h : high) PutCode(cells, 5, col++, h, 0x07);
  // The 16 foregrounds on the 8 backgrounds, and bright backgrounds.
  for (int bg = 0; bg < 16; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      PutCode(cells, 16 + (bg & 7), 42 + fg + (bg & 8 ? 18 : 0), 'X', static_cast<std::uint8_t>(bg << 4 | fg));
    }
  }
  Put(cells, 15, 42, "fg 0-15 on bg 0-7  / on bg 8-15", 0x07);
  Put(cells, 25, 1, "Ctrl-Q quit  Ctrl-K abort", 0x70);
  PutCode(cells, 25, 80, 254, 0x4F);  // the last cell of the screen is written too
}

}  // namespace

int main(int argc, char** argv) {
  kelvo::TerminalConsole::Options options;
  bool blink = false;
  int poll_ms = 1000;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mono") == 0) options.allow_colour = false;
    if (std::strcmp(argv[i], "--no-mouse") == 0) options.mouse = false;
    if (std::strcmp(argv[i], "--blink") == 0) blink = true;
    if (std::strcmp(argv[i], "--poll-ms") == 0 && i + 1 < argc) poll_ms = std::atoi(argv[++i]);
  }
  std::string error;
  auto console = kelvo::TerminalConsole::Open(options, &error);
  if (!console) {
    std::fprintf(stderr, "terminal_echo: %s\n", error.c_str());
    return 1;
  }
  console->SetBrightBackgrounds(!blink);

  ScreenCells cells{};
  PaintStatic(cells, console->HasColour());
  kelvo::CursorState cursor{12, 7, true, false};
  std::deque<int> recent;
  int key_count = 0;
  int press_total[3] = {0, 0, 0};
  bool quit = false;

  while (!quit && !kelvo::ShutdownRequested()) {
    char line[81];
    std::snprintf(line, sizeof line, "KEY #%d: %-8d", key_count, recent.empty() ? 0 : recent.back());
    Put(cells, 12, 1, std::string(line) + std::string(40, ' '), 0x07);
    std::string list = "LAST:";
    for (int k : recent) list += " " + std::to_string(k);
    Put(cells, 13, 1, list + std::string(80 - std::min<std::size_t>(list.size(), 80), ' '), 0x07);
    const kelvo::MouseStatus m = console->Mouse();
    std::snprintf(line, sizeof line, "MOUSE %s b=%d r=%d c=%d presses L=%d R=%d M=%d   ",
                  console->HasMouse() ? "yes" : "no", m.buttons, m.row, m.col, press_total[0], press_total[1],
                  press_total[2]);
    Put(cells, 14, 1, line, 0x07);
    cursor.block = key_count % 2 == 1;
    console->Present(cells, cursor);

    console->Pump(poll_ms);
    for (int b = 1; b <= 3; ++b) press_total[b - 1] += console->TakePresses(b).count;
    while (auto k = console->PopKey()) {
      if (*k == 17) quit = true;
      if (*k == 11) std::abort();
      ++key_count;
      recent.push_back(*k);
      if (recent.size() > 8) recent.pop_front();
    }
  }
  const int sig = kelvo::ShutdownSignal();
  console->Close();
  if (kelvo::ShutdownRequested()) {
    std::printf("terminal_echo: orderly shut-down after signal %d\n", sig);
  } else {
    std::printf("terminal_echo: done after %d keys\n", key_count);
  }
  return 0;
}
