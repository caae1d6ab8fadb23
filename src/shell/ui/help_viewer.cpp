#include "shell/ui/help_viewer.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "screen/input.h"
#include "screen/screen_library.h"
#include "screen/video.h"
#include "shell/ui/help_file.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

struct Placement {
  int top = 1, left = 1, bottom = 1, right = 1;
};

std::string& AttributeMapStorage() {
  static std::string map(256, '\0');
  return map;
}

// The attribute the painter is in; a page whose text does not set one
// first goes on in the attribute the previous page ended with.
int& PainterAttr() {
  static int attr = 7;
  return attr;
}

bool MonochromeHelp() { return IsMonochrome() || MonochromeSwitch(); }

void BuildAttributeMap(bool mono) {
  std::string& map = AttributeMapStorage();
  for (int a = 0; a < 256; ++a) {
    int entry = a;
    if (mono && a != 112) entry = (a & 0x08) ? 15 : 7;
    map[static_cast<std::size_t>(a)] = static_cast<char>(entry);
  }
}

Placement Place(const HelpPageData& page, int top, int left) {
  Placement p;
  p.top = top != 0 ? top : (kScreenRows - page.height) / 2 + 1;
  p.left = left != 0 ? left : (kScreenCols - page.width) / 2 + 1;
  p.top = std::clamp(p.top, 1, kScreenRows - page.height + 1);
  p.left = std::clamp(p.left, 1, kScreenCols - page.width + 1);
  p.bottom = p.top + page.height - 1;
  p.right = p.left + page.width - 1;
  return p;
}

// Paints the page text into its rectangle, left to right and row by row;
// text past the bottom row goes on over the bottom row.
void PaintText(const HelpPageData& page, const Placement& at, bool mono) {
  const std::string& map = AttributeMapStorage();
  ScreenCells& video = VideoMemory();
  int& attr = PainterAttr();
  int row = at.top, col = at.left;
  const auto put = [&](std::uint8_t ch) {
    video[(row - 1) * kScreenCols + (col - 1)] = MakeCell(ch, static_cast<std::uint8_t>(attr));
    if (++col > at.right) {
      col = at.left;
      row = std::min(row + 1, at.bottom);
    }
  };
  const std::string& text = page.text;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b == 0xFF) {
      if (i + 1 >= text.size()) break;
      int a = static_cast<std::uint8_t>(map[static_cast<std::uint8_t>(text[i + 1])]);
      if (mono) a = (a & 0x0F) == 0 ? (112 | (a & 0x80)) : (a & 0x0F);
      attr = a;
      i += 2;
    } else if (b == 0xFE) {
      if (i + 3 >= text.size()) break;
      const int n = static_cast<std::uint8_t>(text[i + 1]) | (static_cast<std::uint8_t>(text[i + 2]) << 8);
      const auto ch = static_cast<std::uint8_t>(text[i + 3]);
      // More repeats than the page has cells only rewrite the bottom row.
      const int cells = page.width * page.height;
      const int shown = n > 2 * cells ? cells + (n - cells) % page.width + page.width : n;
      for (int k = 0; k < shown; ++k) put(ch);
      i += 4;
    } else {
      put(b);
      ++i;
    }
  }
}

// Link positions in reading order compare as row * 256 + column.
int ReadingPos(int row, int col) { return row * 256 + col; }

// The link that comes first in screen order by the comparison: the first
// (std::less) or the last (std::greater).
template <typename Compare>
const HelpLink* FirstLink(const std::vector<HelpLink>& links, Compare before) {
  const HelpLink* best = &links.front();
  for (const HelpLink& l : links) {
    if (before(ReadingPos(l.row, l.first), ReadingPos(best->row, best->first))) best = &l;
  }
  return best;
}

std::optional<int> LinkAt(const HelpPageData& page, int row, int col) {
  for (std::size_t i = 0; i < page.links.size(); ++i) {
    const HelpLink& l = page.links[i];
    if (l.row == row && col >= l.first && col <= l.last) return static_cast<int>(i);
  }
  return std::nullopt;
}

// The link after (forward) or before the reading position, in screen
// order; past either end, round to the first or the last. The page has
// links.
const HelpLink& NeighbourLink(const std::vector<HelpLink>& links, int here, bool forward) {
  const HelpLink* best = nullptr;
  for (const HelpLink& l : links) {
    const int pos = ReadingPos(l.row, l.first);
    const bool beyond = forward ? pos > here : pos < here;
    const bool nearer =
        !best || (forward ? pos < ReadingPos(best->row, best->first) : pos > ReadingPos(best->row, best->first));
    if (beyond && nearer) best = &l;
  }
  // After the last link: the first one; before the first: the last in
  // screen order (not the last in the file, which may lie anywhere).
  if (!best) best = forward ? FirstLink(links, std::less<>()) : FirstLink(links, std::greater<>());
  return *best;
}

// One page shown: keys and clicks move the link cursor until a link is
// followed (its number) or the viewer is left (nothing).
std::optional<int> BrowsePage(const HelpPageData& data, const Placement& at) {
  // The link cursor, in page coordinates (0-based from the top-left cell).
  // It moves within rows top + 1 to bottom + 1 and columns left + 1 to
  // right + 1, as far as the screen goes.
  const int last_row = std::min(data.height, kScreenRows - at.top);
  const int last_col = std::min(data.width, kScreenCols - at.left);
  int cur_row = data.links.empty() ? 0 : data.links[0].row;
  int cur_col = data.links.empty() ? 0 : data.links[0].first;
  for (;;) {
    if (data.links.empty()) {
      HideCursor();
    } else {
      LocateCursor(at.top + cur_row, at.left + cur_col);
      ShowCursor();
    }
    int key = 0, mrow = 0, mcol = 0;
    do {
      ShowClock(false);
      key = GetKeyOrClick(mrow, mcol);
    } while (key == 0);
    MousePresses(1);

    switch (key) {
      case key::kLeftButton:
        WaitMouseRelease();
        // Pages carry their own frame: the cell just inside its top-left
        // corner closes the viewer, and the cursor stays off the frame's
        // first row and column. A click anywhere the keys can move the
        // cursor puts it there.
        if (mrow == at.top + 1 && mcol == at.left + 1) return std::nullopt;
        if (mrow > at.top && mrow - at.top <= last_row && mcol > at.left && mcol - at.left <= last_col) {
          cur_row = mrow - at.top;
          cur_col = mcol - at.left;
          if (std::optional<int> link = LinkAt(data, cur_row, cur_col)) return link;
        }
        break;
      case key::kTab:
      case key::kShiftTab:
        if (!data.links.empty()) {
          const HelpLink& next = NeighbourLink(data.links, ReadingPos(cur_row, cur_col), key == key::kTab);
          cur_row = next.row;
          cur_col = next.first;
        }
        break;
      // The arrows move one cell, never onto the frame's first row or column.
      case key::kRight:
        if (cur_col < last_col) ++cur_col;
        break;
      case key::kLeft:
        if (cur_col > 1) --cur_col;
        break;
      case key::kDown:
        if (cur_row < last_row) ++cur_row;
        break;
      case key::kUp:
        if (cur_row > 1) --cur_row;
        break;
      case key::kEnter:
        if (std::optional<int> link = LinkAt(data, cur_row, cur_col)) return link;
        break;
      case key::kEsc:
        return std::nullopt;
      default:
        break;
    }
  }
}

void MessageFor(HelpStatus status) {
  switch (status) {
    case HelpStatus::kMissing:
      PressAnyKey("Help file not found");
      break;
    case HelpStatus::kNoSuchPage:
      PressAnyKey("Help page not found");
      break;
    default:
      PressAnyKey("Help file is damaged");
      break;
  }
}

}  // namespace

const std::string& HelpAttributeMap() { return AttributeMapStorage(); }

int ShowHelp(std::string_view file_name, int page, int top, int left, bool paint_only) {
  HideCursor();
  HelpFile file(file_name);
  if (file.Status() != HelpStatus::kOk) {
    MessageFor(file.Status());
    ShowMouse();
    return page;
  }
  const bool mono = MonochromeHelp();
  BuildAttributeMap(mono);

  bool window_open = false;
  const auto close_window = [&] {
    if (window_open) CloseWindow();
    window_open = false;
  };

  while (true) {
    HelpPageData data;
    const HelpStatus status = file.ReadPage(page, data);
    if (status != HelpStatus::kOk) {
      HideMouse();
      close_window();
      ShowMouse();
      MessageFor(status);
      return page;
    }
    const Placement at = Place(data, top, left);
    HideMouse();
    close_window();
    if (!paint_only) {
      WindowBox(0, 1, at.top, at.left, at.bottom, at.right, 0, 0);
      window_open = true;
    }
    PaintText(data, at, mono);
    ShowMouse();
    if (paint_only) {
      FlushScreen();
      return page;
    }

    const std::optional<int> follow = BrowsePage(data, at);
    if (!follow) break;
    page = data.links[static_cast<std::size_t>(*follow)].target;
  }

  HideCursor();
  HideMouse();
  close_window();
  ShowMouse();
  return page;
}

}  // namespace kelvo
