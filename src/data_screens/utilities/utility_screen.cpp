/*
 * Provides the steps the compress and reindex screens share. The opening screen waits for F10 or
 * Esc, with mouse clicks on the status bar mapped to keys. The free-space check compares twice
 * each entry table's file size with free space from a replaceable probe. The failure box waits for
 * a key and closes its window, and two short tones mark success.
 */
#include "data_screens/utilities/utility_screen.h"

#include <utility>

#include "core/error_cell.h"
#include "core/file_services.h"
#include "datastore/catalogue.h"
#include "screen/input.h"
#include "screen/sound_time.h"
#include "screen/video.h"
#include "shell/ui/help_viewer.h"
#include "shell/ui/messages.h"
#include "shell/ui/status_bar.h"
#include "shell/ui/window.h"

namespace kelvo {
namespace {

constexpr int kUtilityHelpPage = 12;
constexpr std::string_view kHelpFile = "KELVO.HLP";

ScreenColours UtilityColours() {
  // A monochrome display gets its own set of attributes in place of the colour set.
  if (IsMonochrome()) return {7, 15, 240, 0, 112, 16};
  return {23, 31, 143, 16, 112, 16};
}

std::function<std::int64_t()>& FreeSpaceProbe() {
  // A static, so a probe set by SetFreeSpaceProbe lasts until it is replaced; empty means
  // DiskFree(0).
  static std::function<std::int64_t()> probe;
  return probe;
}

std::int64_t FreeSpace() {
  if (FreeSpaceProbe()) return FreeSpaceProbe()();
  return DiskFree(0);
}

void PaintOpeningScreen(const UtilityTexts& texts, const ScreenColours& colours) {
  HideMouse();
  HideCursor();
  DrawScreenFrame(colours, " Utility", texts.title, 28);
  int row = 6;
  for (std::string_view line : texts.explanation) PrintAt(line, row++, 15, colours.normal);
  PrintAt("Press <F10> to start or <Esc> to exit", 12, 21, colours.bright);
  DrawStatusBar(colours, "Help", texts.esc_caption);
  ShowMouse();
}

}  // namespace

bool RunUtilityOpeningScreen(const UtilityTexts& texts) {
  const ScreenColours colours = UtilityColours();
  PaintOpeningScreen(texts, colours);
  ShowClock(true);
  for (;;) {
    int row = 0, col = 0;
    int k = GetKeyOrClick(row, col);
    ShowClock();
    // Clicks on the Esc and Help buttons act as their keys; other clicks are ignored by the
    // switch.
    if (k == key::kLeftButton) {
      StatusButton button = StatusBarButtonAt(row, col);
      PressStatusButton(button, colours);
      if (button == StatusButton::kEsc) k = key::kEsc;
      if (button == StatusButton::kHelp) k = key::kAltH;
    }
    switch (k) {
      case key::kF10:
        return true;
      case key::kEsc:
        return false;
      case key::kAltH:
        ShowHelp(kHelpFile, kUtilityHelpPage);
        // The help viewer may leave the cursor shown, so it is hidden again.
        HideCursor();
        break;
      default:
        break;
    }
  }
}

bool EnoughSpaceForUtility(const UtilityTexts& texts) {
  SetError(0);
  std::int64_t free_space = FreeSpace();
  for (int table : kEntryTables) {
    const std::string& name = TableFileName(table);
    // A missing file counts as 0 bytes, and a negative size is raised to 0.
    std::int64_t size = FileExists(name) ? FileSize(name) : 0;
    if (size < 0) size = 0;
    // A table of 10,000 bytes needs 20,000 free; the first table that does not fit stops the
    // check.
    if (2 * size > free_space) {
      PressAnyKey(texts.no_space_message);
      SetError(err::kGeneral);
      return false;
    }
  }
  SetError(0);
  return true;
}

void SetFreeSpaceProbe(std::function<std::int64_t()> probe) { FreeSpaceProbe() = std::move(probe); }

void ShowUtilityFailure(const UtilityTexts& texts) {
  HideMouse();
  WindowBox(0, 1, 8, 15, 16, 65, 79, 79);
  PrintAt(texts.failure_line, 10, 19, 79);
  PrintAt(texts.failure_advice, 11, 19, 79);
  PrintAt("Appendix A, 'In Case of Difficulty' for", 12, 19, 79);
  PrintAt("further information about this operation.", 13, 19, 79);
  PrintAt("Press any key to continue", 15, 27, 71);
  ShowMouse();
  Tone(220, 6);
  int k = 0;
  // The box stays up until a key or click gives a nonzero result.
  do {
    k = GetKeyOrClick();
    ShowClock();
  } while (k == 0);
  // The window closes only after the mouse button is released.
  WaitMouseRelease();
  HideMouse();
  CloseWindow();
  ShowMouse();
}

void SoundUtilitySuccess() {
  Tone(1500, 4);
  WaitTicks(1);
  Tone(1500, 4);
}

}  // namespace kelvo
