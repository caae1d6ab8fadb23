// The frame every screen shares: the status bar in rows 24 and 25 with its
// two clickable buttons " Alt H " (help) and "  Esc  " (leave), and the
// colours chosen from the display type.
#pragma once

#include <string_view>

namespace kelvo {

struct ScreenColours {
  int normal;         // text, frame, background
  int bright;         // titles, labels, hot letters
  int button;         // status-bar button face
  int button_shadow;  // the half blocks under a button
  int highlight;      // the menu bar
  int pressed;        // a button while it is held
};

// Colour values, or the monochrome ones on a monochrome display.
ScreenColours CurrentScreenColours();

// The frame of a full screen: cleared in the normal colour, a frame from
// row 2 to row 23, the label (columns 1 to 8) and its divider in row 1, and
// the title at `title_col`.
void DrawScreenFrame(const ScreenColours& colours, std::string_view label, std::string_view title, int title_col);

enum class StatusButton { kNone, kHelp, kEsc };

// Draws both buttons with their shadows and the captions beside them
// ("Help" at column 12 and e.g. "Exit" at column 28).
void DrawStatusBar(const ScreenColours& colours, std::string_view help_caption, std::string_view esc_caption);
// Which button a click on (row, col) hit.
StatusButton StatusBarButtonAt(int row, int col);
// Shows the button pressed until the mouse button is released.
void PressStatusButton(StatusButton button, const ScreenColours& colours);

}  // namespace kelvo
