/*
 * Drives a Menu one key at a time from its state field. The first call, or a call on a menu never
 * laid out, lays out and paints the items. Later calls repaint a moved highlight and read one key
 * or click. SetUpAndDraw fills hot_codes, item_rows and item_cols, which ReadKey, the painters and
 * the arrow helpers read by 1-based item number. Items fill a column top to bottom, then the next
 * column.
 */
#include "screen/menu_driver.h"

#include <algorithm>

#include "screen/input.h"
#include "screen/sound_time.h"
#include "screen/video.h"

namespace kelvo {
namespace {

int ItemCount(const Menu& m) { return static_cast<int>(m.items.size()); }

// Items per column: N / columns, plus one when N is odd.
int PerColumn(const Menu& m) {
  int n = ItemCount(m);
  int columns = std::max(1, m.columns);
  int p = n / columns;
  if (n % 2 == 1) ++p;
  return std::max(1, p);
}

int Width(const Menu& m, int i) { return static_cast<int>(m.items[static_cast<std::size_t>(i - 1)].size()); }

void PaintHot(const Menu& m, int i) {
  std::size_t k = static_cast<std::size_t>(i - 1);
  // A hot position outside the caller's text (the item now has a blank on
  // each side) marks no letter.
  int hot = m.hot_positions[k];
  // The widened item is two characters longer than the caller's text, so the position must fall
  // below size minus 2. The +1 on the painted column skips the leading blank.
  if (hot < 0 || hot >= static_cast<int>(m.items[k].size()) - 2) return;
  int col = m.item_cols[k] + m.hot_positions[k] + 1;
  PaintAttr(m.item_rows[k], col, m.item_rows[k], col, m.hot_attr);
}

void DrawHighlight(const Menu& m) {
  int i = m.choice;
  if (i < 1 || i > ItemCount(m)) return;
  std::size_t k = static_cast<std::size_t>(i - 1);
  PaintAttr(m.item_rows[k], m.item_cols[k], m.item_rows[k], m.item_cols[k] + Width(m, i), m.highlight_attr);
  ParkCursor(m.item_rows[k], m.item_cols[k]);
}

void RemoveHighlight(const Menu& m) {
  int i = m.choice;
  if (i < 1 || i > ItemCount(m)) return;
  std::size_t k = static_cast<std::size_t>(i - 1);
  PaintAttr(m.item_rows[k], m.item_cols[k], m.item_rows[k], m.item_cols[k] + Width(m, i), m.normal_attr);
  // Repainting the normal attribute also wipes the hot letter's colour, so the hot letter is
  // painted again.
  PaintHot(m, i);
}

void SetUpAndDraw(Menu& m) {
  int n = ItemCount(m);
  int p = PerColumn(m);
  m.hot_codes.assign(static_cast<std::size_t>(n), 0);
  m.item_rows.assign(static_cast<std::size_t>(n), 0);
  m.item_cols.assign(static_cast<std::size_t>(n), 0);
  if (m.hot_positions.size() < m.items.size()) m.hot_positions.resize(m.items.size(), 0);
  int widest = 0;
  for (int i = 1; i <= n; ++i) {
    std::size_t k = static_cast<std::size_t>(i - 1);
    std::string& text = m.items[k];
    int hot = m.hot_positions[k];
    // The code comes from the caller's text before widening, upper-cased so a hot letter matches
    // either case. A position outside the text gives 0, which never matches a typed key.
    int code = (hot >= 0 && hot < static_cast<int>(text.size()))
                   ? static_cast<unsigned char>(text[static_cast<std::size_t>(hot)])
                   : 0;
    if (code >= 'a' && code <= 'z') code -= 32;
    m.hot_codes[k] = code;
    // The widened flag keeps a later redraw from adding a second pair of blanks.
    if (!m.widened) text = " " + text + " ";
    int width = static_cast<int>(text.size());
    widest = std::max(widest, width);
    // Example with p = 3, base_row 5 and row_gap 1: item 4 sits at row 5 + (3 % 3) * 2 = 5 and
    // column base_col + 1 * (width + column_gap + 1), which is the top of the second column.
    m.item_rows[k] = m.base_row + ((i - 1) % p) * (m.row_gap + 1);
    m.item_cols[k] = m.base_col + ((i - 1) / p) * (width + m.column_gap + 1);
  }
  m.widened = true;
  HideMouse();
  int columns = std::max(1, m.columns);
  if (n > 0) {
    // The cleared box is as tall as one full column and wide enough for every column at the widest
    // item's width.
    int last_row = m.base_row + (std::min(p, n) - 1) * (m.row_gap + 1);
    ClearBox(m.base_row, m.base_col, last_row, m.base_col + columns * widest + (columns - 1) * m.column_gap,
             m.normal_attr);
  }
  for (int i = 1; i <= n; ++i) {
    std::size_t k = static_cast<std::size_t>(i - 1);
    PrintAt(m.items[k], m.item_rows[k], m.item_cols[k], m.normal_attr);
    PaintHot(m, i);
  }
  ShowMouse();
  // A choice of 0 means the first call, so the menu starts on item 1.
  if (m.choice == 0) m.choice = 1;
  DrawHighlight(m);
  m.state = menu_state::kReading;
}

int RightOf(const Menu& m) {
  int n = ItemCount(m), p = PerColumn(m), c = m.choice;
  int next;
  // With 5 items and 3 per column: 1→4, 2→5, 3→4, 4→2 and 5→3.
  if (c == n) {
    next = (n % 2 == 1) ? p : 1;
  } else if (c + p + (p == 1 ? 1 : 0) > n) {
    next = (c > p) ? (c % p) + 1 : c + 1;
  } else {
    next = c + p;
  }
  return next > n ? 1 : next;
}

// With 5 items and 3 per column: 1→5, 2→4, 3→5, 4→1 and 5→2.
int LeftOf(const Menu& m) {
  int n = ItemCount(m), p = PerColumn(m), c = m.choice;
  int next;
  if (c == 1)
    next = n;
  else if (c - p > 0)
    next = c - p;
  else
    next = c + p - 1;
  return next < 1 ? n : next;
}

// Only unpaints the old bar. The next MenuDriver call draws the new one through the kMoved state,
// so the caller can act in between.
void MoveTo(Menu& m, int item) {
  RemoveHighlight(m);
  m.choice = item;
  m.state = menu_state::kMoved;
}

void ReadKey(Menu& m) {
  int row = 0, col = 0;
  int key = GetKeyOrClick(row, col);
  int n = ItemCount(m);
  bool missed_click = false;
  // A left click becomes the clicked item's hot code, so it selects exactly as typing that letter
  // would. An item without a hot letter has code 0, so clicking it selects nothing. The search
  // stops after as many items on the clicked row as there are columns.
  if (key == key::kLeftButton) {
    missed_click = true;
    int found = 0;
    int on_row = 0;
    for (int i = 1; i <= n && on_row < std::max(1, m.columns); ++i) {
      std::size_t k = static_cast<std::size_t>(i - 1);
      if (m.item_rows[k] != row) continue;
      ++on_row;
      if (col >= m.item_cols[k] && col <= m.item_cols[k] + Width(m, i)) {
        found = i;
        break;
      }
    }
    if (found) {
      key = m.hot_codes[static_cast<std::size_t>(found - 1)];
      missed_click = false;
    }
  }
  m.key = key;
  // A click on no item leaves the clicked cell in base_row and base_col for the caller, and the
  // state stays unchanged.
  if (missed_click) {
    m.base_row = row;
    m.base_col = col;
    return;
  }
  // With no items, only Esc is acted on.
  if (n == 0) {
    if (key == key::kEsc) {
      m.choice = -1;
      m.state = menu_state::kFinished;
    }
    return;
  }
  switch (key) {
    case key::kHome:
      MoveTo(m, 1);
      return;
    case key::kEnd:
      MoveTo(m, n);
      return;
    case key::kUp:
      MoveTo(m, m.choice <= 1 ? n : m.choice - 1);
      return;
    case key::kDown:
      MoveTo(m, m.choice >= n ? 1 : m.choice + 1);
      return;
    case key::kRight:
      if (m.columns > 1) MoveTo(m, RightOf(m));
      return;
    case key::kLeft:
      if (m.columns > 1) MoveTo(m, LeftOf(m));
      return;
    case key::kEsc:
      m.choice = -1;
      m.state = menu_state::kFinished;
      return;
    case key::kEnter:
      m.state = menu_state::kFinished;
      return;
    default:
      break;
  }
  // Keys 65 to 122 cover both letter ranges; lower case is folded up to match the stored codes.
  // When the item is not already highlighted, the bar jumps to it and pauses two ticks before the
  // menu finishes.
  if (key >= 65 && key <= 122) {
    int code = key >= 'a' && key <= 'z' ? key - 32 : key;
    for (int i = 1; i <= n; ++i) {
      if (m.hot_codes[static_cast<std::size_t>(i - 1)] != code) continue;
      if (i != m.choice) {
        RemoveHighlight(m);
        m.choice = i;
        DrawHighlight(m);
        WaitTicks(2);
      }
      m.state = menu_state::kFinished;
      return;
    }
  }
}

}  // namespace

void MenuDriver(Menu& m) {
  switch (m.state) {
    case menu_state::kRelease:
      // Release frees only the work arrays; the items keep their widened text.
      m.hot_codes.clear();
      m.item_rows.clear();
      m.item_cols.clear();
      return;
    case menu_state::kMoved:
    case menu_state::kReading:
      // Arrays that do not match the items mean the menu was never laid out, so control falls
      // through to a full draw.
      if (m.item_rows.size() != m.items.size()) break;  // never drawn: draw first
      if (m.state == menu_state::kReading) {
        ReadKey(m);
        return;
      }
      DrawHighlight(m);
      m.state = menu_state::kReading;
      ReadKey(m);
      return;
    default:
      break;
  }
  SetUpAndDraw(m);
  ReadKey(m);
}

}  // namespace kelvo
