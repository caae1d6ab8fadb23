// The help pop-up of the form editor: a small framed box under the cursor
// with a field's help line, and the screen under it kept for closing.
#include <algorithm>
#include <string>
#include <vector>

#include "forms/form_editor.h"
#include "screen/screen_library.h"
#include "screen/video.h"

namespace kelvo {
namespace {

// Help lines are cut to at most 64 characters, so with the frame the box is at most 66 columns
// wide.
constexpr std::size_t kLineLimit = 64;
// Lines past the fourth are dropped, so the box is at most six rows high with its frame.
constexpr std::size_t kMaxLines = 4;
constexpr int kShadowAttr = 0x08;

struct Popup {
  bool open = false;
  // The bounds take in the shadow as well, one row below and two columns to the right, so
  // restoring them also removes the shadow.
  int top = 0, left = 0, bottom = 0, right = 0;  // box and shadow together
  RegionBuffer saved;
};
// Only one pop-up exists at a time; ShowHelpLine closes any open one before drawing.
Popup g_popup;

// Lines of at most 64 characters, broken at a carriage return or else at
// the last blank before the limit.
std::vector<std::string> BreakLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t limit = std::min(kLineLimit, text.size());
    std::size_t cr = text.substr(0, limit).find('\r');
    if (cr != std::string_view::npos) {
      lines.emplace_back(text.substr(0, cr));
      text.remove_prefix(cr + 1);
      // A carriage return followed by a line feed counts as one break.
      if (!text.empty() && text[0] == '\n') text.remove_prefix(1);
      continue;
    }
    if (text.size() <= kLineLimit) {
      lines.emplace_back(text);
      break;
    }
    // The search window is 65 characters, so a blank just after the 64th character still breaks
    // there: a 70-character text with a blank at position 64 gives a 64-character line, and the
    // blank is dropped.
    std::size_t blank = text.substr(0, kLineLimit + 1).rfind(' ');
    // A blank only at position 0 would give an empty line, so the text is cut hard at 64
    // characters instead.
    if (blank == std::string_view::npos || blank == 0) {
      lines.emplace_back(text.substr(0, kLineLimit));
      text.remove_prefix(kLineLimit);
    } else {
      lines.emplace_back(text.substr(0, blank));
      text.remove_prefix(blank + 1);
    }
  }
  return lines;
}

void ClosePopup() {
  // Closing with nothing open does nothing, so ShowHelpLine can call this every time.
  if (!g_popup.open) return;
  RestoreRegion(g_popup.top, g_popup.left, g_popup.bottom, g_popup.right, g_popup.saved);
  g_popup = Popup{};
}

}  // namespace

bool HelpLineOpen() { return g_popup.open; }

void ShowHelpLine(std::string_view text) {
  ClosePopup();
  if (text.empty()) return;
  std::vector<std::string> lines = BreakLines(text);
  if (lines.size() > kMaxLines) lines.resize(kMaxLines);
  if (lines.empty()) return;
  std::size_t longest = 0;
  for (const auto& l : lines) longest = std::max(longest, l.size());

  const int rows = std::max(VideoState().rows, 3);
  const int width = static_cast<int>(longest) + 2;
  const int height = static_cast<int>(lines.size()) + 2;
  // The box is centred: a longest line of 40 gives width 42, and with 80 columns left is 20 and
  // right is 61.
  const int left = std::max(1, (kScreenCols - width) / 2 + 1);
  const int right = std::min(kScreenCols, left + width - 1);
  int top = CursorRow() + 1;
  // Below the cursor if it fits; otherwise top moves up by height plus two, so the box ends two
  // rows above the cursor row and its shadow ends just above it.
  if (top + height - 1 >= rows) top -= static_cast<int>(lines.size()) + 4;
  // The clamp keeps the box on screen when the pop-up is taller than the space above or below.
  top = std::clamp(top, 1, std::max(1, rows - height + 1));
  const int bottom = std::min(rows, top + height - 1);

  g_popup.open = true;
  g_popup.top = top;
  g_popup.left = left;
  g_popup.bottom = std::min(rows, bottom + 1);
  g_popup.right = std::min(kScreenCols, right + 2);
  // The screen is saved before anything is drawn, so ClosePopup can put the cells back.
  g_popup.saved = SaveRegion(g_popup.top, g_popup.left, g_popup.bottom, g_popup.right);

  bool mono = IsMonochrome() || MonochromeSwitch();
  int frame_attr = mono ? 0x70 : 0x31;
  int text_attr = mono ? 0x70 : 0x30;
  ClearBox(top, left, bottom, right, text_attr);
  DrawFrame(top, left, bottom, right, 1, frame_attr);
  // Printing stops at the row above the bottom frame, and each line is cut to the inner width.
  for (std::size_t k = 0; k < lines.size() && top + 1 + static_cast<int>(k) < bottom; ++k)
    PrintAt(lines[k].substr(0, static_cast<std::size_t>(std::max(0, right - left - 1))), top + 1 + static_cast<int>(k),
            left + 1, text_attr);
  // The shadow: two columns on the right, one row below.
  if (right + 1 <= kScreenCols)
    PaintAttr(std::min(rows, top + 1), right + 1, std::min(rows, bottom + 1), std::min(kScreenCols, right + 2),
              kShadowAttr);
  // The bottom shadow starts two columns right of the box's left edge.
  if (bottom + 1 <= rows)
    PaintAttr(bottom + 1, std::min(kScreenCols, left + 2), bottom + 1, std::min(kScreenCols, right + 2), kShadowAttr);
}

// Forgets the pop-up without restoring the screen under it.
void ResetHelpPopup() { g_popup = Popup{}; }

}  // namespace kelvo
