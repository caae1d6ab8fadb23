// Fuzzes the help file reader and the viewer: every page read, page 1
// painted, and a short key script through the viewer.
#include "shell/ui/help_file.h"
#include "shell/ui/help_viewer.h"
#include "shell/ui/window.h"
#include "support_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvo;
  HeadlessConsole& console = fuzz::Console();
  const std::string file = fuzz::WriteInput(data, size, ".HLP") + ".HLP";
  HelpFile help(file);
  HelpPageData page;
  // Asks for pages 0 through min(PageCount, 8) + 1 into one reused HelpPageData, so page 0 and two
  // pages past the end are read as well: a file of 3 pages reads pages 0 to 4.
  for (int p = 0; p <= std::min(help.PageCount(), 8) + 1; ++p) help.ReadPage(p, page);

  console.SetEndlessIdle(false);
  ResetWindows();
  try {
    ShowHelp(file, 1, 0, 0, true);
    ShowHelp(file, help.PageCount(), 30, 90, true);
    console.Key(key::kTab)
        .Key(key::kShiftTab)
        .Key(key::kEnter)
        .Key(key::kDown)
        .Key(key::kRight)
        .Key(key::kEnter)
        .Click(12, 40)
        .Key(key::kTab)
        .Key(key::kEnter)
        .Key(key::kEsc)
        .Key(key::kEsc);
    ShowHelp(file, 1);
  } catch (const HeadlessScriptEnded&) {
  }
  // Pumps whatever keys the script still holds after ShowHelp returns or throws, swallowing each
  // HeadlessScriptEnded, so that ClearKeys and ResetWindows leave the shared console and windows
  // empty for the next input.
  while (!console.ScriptDone()) {
    try {
      console.Pump(0);
    } catch (const HeadlessScriptEnded&) {
    }
  }
  console.ClearKeys();
  ResetWindows();
  return 0;
}
