// Fuzzes the report viewer's reading of a text file: the input is the
// file; the window's place, size and tab width come from its first bytes
// and the keys that move the viewer from the bytes that follow, so lines
// longer than the buffer, files without a last newline, CR, form feeds
// and any byte meet every movement in windows of every shape.
#include <algorithm>
#include <vector>

#include "data_screens/report/report_viewer.h"
#include "platform/key_codes.h"
#include "support_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvo;
  HeadlessConsole& console = fuzz::Console();
  const std::string file = fuzz::WriteInput(data, size, ".TXT") + ".TXT";
  static std::vector<char> buffer(kBrowseBufferBytes);
  auto byte = [&](std::size_t i) -> int { return i < size ? data[i] : 0; };

  BrowseWindow window;
  window.top = 1 + byte(0) % 12;
  window.bottom = std::min(25, window.top + byte(1) % 24);
  window.left = 1 + byte(2) % 40;
  window.right = std::min(80, window.left + byte(3) % 80);
  window.tab_width = byte(0) >> 4;  // 0 too
  static const int kKeys[] = {key::kDown,      key::kUp,       key::kPgDn,    key::kPgUp,
                              key::kEnd,       key::kHome,     key::kRight,   key::kLeft,
                              key::kCtrlRight, key::kCtrlLeft, key::kCtrlEnd, key::kCtrlHome,
                              key::kCtrlPgDn,  key::kCtrlPgUp, 'x',           key::kEnter};
  constexpr int kKeyCount = static_cast<int>(sizeof kKeys / sizeof kKeys[0]);
  for (std::size_t i = 4; i < std::min<std::size_t>(size, 16); ++i)
    BrowseTextFile(file, kKeys[data[i] % kKeyCount], 1, window, buffer);
  // A run of the viewer's own loop, ended by Esc.
  BrowseWindow whole;
  console.SetEndlessIdle(false);
  console.Key(key::kEnd).Key(key::kPgUp).Key(key::kRight).Key(key::kUp).Key(key::kHome).Key(key::kEsc);
  try {
    BrowseTextFile(file, key::kPgDn, 0, whole, buffer);
  } catch (const HeadlessScriptEnded&) {
  }
  while (!console.ScriptDone()) {
    try {
      console.Pump(0);
    } catch (const HeadlessScriptEnded&) {
    }
  }
  console.ClearKeys();
  return 0;
}
