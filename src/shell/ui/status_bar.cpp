/*
 * Draws the frame that every full screen shares and the two status-bar buttons, and maps mouse
 * clicks back to those buttons. Drawing, hit-testing and pressing all use the same column
 * constants, so they always agree: Help covers columns 3 to 9 and Esc covers 19 to 25, both on row
 * 24. CurrentScreenColours picks one of two fixed colour sets by display type, and the other
 * functions take that set as an argument.
 */
#include "shell/ui/status_bar.h"

#include <string>

#include "screen/input.h"
#include "screen/video.h"

namespace kelvo {
namespace {

constexpr int kHelpLeft = 3, kHelpRight = 9;
constexpr int kEscLeft = 19, kEscRight = 25;

// A button is seven cells wide: the face on row 24, half blocks along row 25 shifted one column
// right, and one half block just right of the face, which together form its shadow.
void DrawButton(std::string_view face, int left, const ScreenColours& colours) {
  PrintAt(face, 24, left, colours.button);
  PrintAt(std::string(7, '\xDF'), 25, left + 1, colours.button_shadow);
  PrintAt("\xDC", 24, left + 7, colours.button_shadow);
}

}  // namespace

ScreenColours CurrentScreenColours() {
  // The values follow the field order of ScreenColours: normal, bright, button, button_shadow,
  // highlight and pressed.
  if (IsMonochrome()) return {7, 15, 240, 0, 112, 16};
  return {23, 31, 143, 16, 112, 16};
}

void DrawScreenFrame(const ScreenColours& colours, std::string_view label, std::string_view title, int title_col) {
  ClearBox(1, 1, 25, 80, colours.normal);
  DrawFrame(2, 1, 23, 80, 3, colours.normal);
  PrintAt("\xB3", 1, 9, colours.normal);
  PrintAt("\xCF", 2, 9, colours.normal);
  PrintAt(label, 1, 1, colours.bright);
  PrintAt(title, 1, title_col, colours.bright);
}

void DrawStatusBar(const ScreenColours& colours, std::string_view help_caption, std::string_view esc_caption) {
  DrawButton(" Alt H ", kHelpLeft, colours);
  PrintAt(help_caption, 24, 12, colours.bright);
  DrawButton("  Esc  ", kEscLeft, colours);
  PrintAt(esc_caption, 24, 28, colours.bright);
}

StatusButton StatusBarButtonAt(int row, int col) {
  if (row != 24) return StatusButton::kNone;
  if (col >= kHelpLeft && col <= kHelpRight) return StatusButton::kHelp;
  if (col >= kEscLeft && col <= kEscRight) return StatusButton::kEsc;
  return StatusButton::kNone;
}

void PressStatusButton(StatusButton button, const ScreenColours& colours) {
  int left = button == StatusButton::kHelp ? kHelpLeft : kEscLeft;
  int right = button == StatusButton::kHelp ? kHelpRight : kEscRight;
  // kNone returns here, before any painting; the columns worked out above are then not used.
  if (button == StatusButton::kNone) return;
  // The pressed colour stays on the face until the mouse button is let go, and then the normal
  // button colour comes back.
  PaintAttr(24, left, 24, right, colours.pressed);
  WaitMouseRelease();
  PaintAttr(24, left, 24, right, colours.button);
}

}  // namespace kelvo
