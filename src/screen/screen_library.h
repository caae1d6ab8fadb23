// The screen library KELVO.QSL: named pictures of screen cells (character
// and attribute), painted by a straight copy. ShowScreen finds a picture by
// name and paints it; ReplaceAttr recolours a painted rectangle.
#pragma once

#include <string_view>

namespace kelvo {

// ShowScreen results.
namespace screen_status {
constexpr int kPainted = 0;
constexpr int kLibraryInvalid = -1;  // missing, not a screen library, or damaged
constexpr int kNoSuchScreen = 1;
constexpr int kTooTall = 2;  // more rows than the screen can show
}  // namespace screen_status

// How attributes are changed while painting (blink and intensity kept).
namespace paint_mode {
constexpr int kAsStored = 0;
constexpr int kWhiteOnBlack = 1;
constexpr int kBlackOnWhite = 2;
constexpr int kMonochrome = 3;
constexpr int kInverseMonochrome = 4;
}  // namespace paint_mode

// The attribute a stored attribute is painted with in a paint mode.
int PaintModeAttr(int attr, int mode);

// Paints the picture `screen_name` (trimmed, upper-cased, cut to 8
// characters) of the library `library_name` (".QSL" appended when the name
// has no "."; found through SupportFilePath). `display_word` is in/out: on
// entry a value below -1 suppresses the shadow and -1 or -3 resets the text
// rows; on return (when the picture was found) it holds the picture's
// display word, whose low byte 0 or 1 means "paint". Returns a
// screen_status code.
int ShowScreen(std::string_view library_name, std::string_view screen_name, int paint_mode, int& display_word);

// In the rectangle, every attribute byte equal to `from` becomes `to`;
// characters are unchanged.
void ReplaceAttr(int top, int left, int bottom, int right, int from, int to);

// The command-line switch "/x" (any case): monochrome attributes for form
// pictures and help pop-ups. The program records it once at start-up.
void SetMonochromeSwitch(bool on);
bool MonochromeSwitch();
// True when any argument holds "/x" or "/X".
bool HasMonochromeSwitch(int argc, const char* const* argv);

}  // namespace kelvo
