/*
 * Draws the 80x25 cell screen through curses, sending only the cells that differ from the last
 * frame shown. Present keeps the latest cells and cursor, chooses a row fold for the terminal
 * height, and redraws every cell when the fold changed or the shown copy was invalidated; it then
 * places the cursor, refreshes and sets the cursor shape. Resize and Redraw invalidate the shown
 * copy and either replay the latest frame or, under 80x24, draw a size notice. Colour pairs are
 * made on first use. RowsAsText turns the latest frame into styled text for after the terminal is
 * given back.
 */
#include "platform/terminal_display.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "core/cp437.h"
#include "platform/narrow_glyph.h"

// term.h defines macros with common names; none of them is needed below.
#undef lines
#undef columns
#undef buttons

namespace kelvo {
namespace {

bool TermNameStartsWith(std::initializer_list<const char*> prefixes) {
  const char* term = std::getenv("TERM");
  if (!term) return false;
  for (const char* p : prefixes) {
    if (std::strncmp(term, p, std::strlen(p)) == 0) return true;
  }
  return false;
}

// wctob returns EOF when the character has no single-byte form in the current locale.
int LocaleByte(char32_t ch) { return std::wctob(static_cast<wint_t>(ch)); }

// The cursor's place matters even while it is hidden: menus park it on
// the highlighted choice for screen readers.
bool SameCursor(const CursorState& a, const CursorState& b) {
  return a.visible == b.visible && a.block == b.block && a.row == b.row && a.col == b.col;
}

// Whether the terminal has a "very visible" cursor distinct from the
// normal one.
bool HasVeryVisibleCursor() {
  const char* very = TerminalCapability("cvvis");
  const char* normal = TerminalCapability("cnorm");
  return very != nullptr && (normal == nullptr || std::strcmp(very, normal) != 0);
}

void AppendCapability(std::string& out, const char* name) { out += CapabilityBytes(name); }

void AppendColour(std::string& out, const char* name, int colour) {
  // tiparm puts the colour number into the capability's parameter. A terminal without the
  // capability gets nothing appended.
  if (const char* cap = TerminalCapability(name)) out += TerminalBytes(tiparm(cap, colour));
}

}  // namespace

void TerminalDisplay::Start(bool allow_colour) {
  ChooseColours(allow_colour);
  line_drawing_.clear();
  if (const char* acsc = TerminalCapability("acsc")) {
    // acsc is a list of pairs; the first character of each pair is kept, naming the line-drawing
    // codes the terminal offers. An odd trailing byte ends the scan.
    for (std::size_t i = 0; acsc[i] != '\0'; i += 2) {
      line_drawing_.push_back(acsc[i]);
      if (acsc[i + 1] == '\0') break;
    }
  }
  curs_set(0);
  cursor_visibility_ = 0;
}

void TerminalDisplay::ChooseColours(bool allow_colour) {
  const char* no_colour = std::getenv("NO_COLOR");
  // The display is monochrome when colour is disallowed, when NO_COLOR is set to a non-empty
  // value, or when the terminal has no colours.
  if (!allow_colour || (no_colour && *no_colour) || !has_colors()) {
    depth_ = ColourDepth::kMonochrome;
    return;
  }
  if (start_color() != OK || COLORS < 8 || COLOR_PAIRS < 16) {
    depth_ = ColourDepth::kMonochrome;
    return;
  }
  depth_ = COLORS >= 16 ? ColourDepth::kSixteen : ColourDepth::kEight;
  // pairs_ maps fg*16+bg to a curses pair number, where -1 means not yet made. New pair numbers
  // are handed out from 1.
  pairs_.assign(256, -1);
  next_pair_ = 1;
  if (depth_ == ColourDepth::kEight) {
    // 64 combinations but only 63 free pairs: the most common one, light
    // grey on black, takes pair 0.
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    // Index 7*16+0 = 112 is foreground 7 on background 0.
    pairs_[7 * 16 + 0] = 0;
  }
}

short TerminalDisplay::PairFor(int fg, int bg) {
  // Both colours are masked to 0..15, so fg 14 on bg 1 gives index 225.
  const int index = (fg & 15) * 16 + (bg & 15);
  if (pairs_[index] >= 0) return pairs_[index];
  if (next_pair_ < COLOR_PAIRS && next_pair_ < 0x7fff &&
      init_pair(next_pair_, static_cast<short>(fg), static_cast<short>(bg)) == OK) {
    pairs_[index] = next_pair_++;
    return pairs_[index];
  }
  // Out of pairs: keep at least the background right.
  for (int f = 0; f < 16; ++f) {
    if (pairs_[f * 16 + (bg & 15)] >= 0) return pairs_[f * 16 + (bg & 15)];
  }
  return 0;
}

void TerminalDisplay::SetBrightBackgrounds(bool on) {
  if (on == bright_backgrounds_) return;
  bright_backgrounds_ = on;
  shown_valid_ = false;
  // The display repaints at once only when there is a frame to show and room to show it. Otherwise
  // the next Present uses the new setting.
  if (session_.IsOpen() && have_latest_ && !too_small_) Present(latest_, latest_cursor_);
}

void TerminalDisplay::Resize(int rows, int cols) {
  rows_ = rows;
  // 80 columns by 24 rows is enough, because a 24-row terminal shows the screen with one row
  // folded away.
  too_small_ = rows < kScreenRows - 1 || cols < kScreenCols;
  Redraw();
}

void TerminalDisplay::Forget() {
  cursor_visibility_ = -1;
  // -1 means no shape was ever sent. Any other value becomes -2, which equals neither shape 2 nor
  // 4, so SetCursorShape sends the shape again.
  if (cursor_shape_ >= 0) cursor_shape_ = -2;  // sent before: send again
  clearok(curscr, TRUE);
}

void TerminalDisplay::Redraw() {
  shown_valid_ = false;
  erase();
  clearok(curscr, TRUE);
  if (too_small_) {
    DrawNotice();
  } else if (have_latest_) {
    Present(latest_, latest_cursor_);
  } else {
    refresh();
  }
}

void TerminalDisplay::DrawNotice() {
  curs_set(0);
  cursor_visibility_ = 0;
  const std::string lines[] = {
      "The screen needs a terminal of at least 80 x 24.",
      "This one is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".",
      "Please enlarge the window.",
  };
  // The three lines are centred vertically; on a 20-row terminal they start at curses row 9.
  // mvaddnstr cuts each line at the right edge.
  const int first = std::max(0, LINES / 2 - 1);
  for (int i = 0; i < 3 && first + i < LINES; ++i) {
    const int width = static_cast<int>(lines[i].size());
    const int col = std::max(0, (COLS - width) / 2);
    mvaddnstr(first + i, col, lines[i].c_str(), std::max(0, COLS - col));
  }
  refresh();
}

void TerminalDisplay::DrawCell(int terminal_row, int col, CellWord cell) {
  std::uint8_t ch = CellChar(cell);
  const TerminalStyle style = MapAttribute(CellAttr(cell), depth_, bright_backgrounds_);
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.underline) attrs |= A_UNDERLINE;
  if (style.reverse) attrs |= A_REVERSE;
  if (style.blink) attrs |= A_BLINK;
  if (style.invisible) ch = ' ';
  const short pair = depth_ == ColourDepth::kMonochrome ? 0 : PairFor(style.fg, style.bg);

  // In a UTF-8 locale the code page 437 character is drawn as its Unicode equivalent. Otherwise
  // NarrowGlyphFor, given the locale byte mapping and the acsc characters, yields either a plain
  // byte or a code drawn through NCURSES_ACS.
  if (session_.Utf8()) {
    const wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(ch)), L'\0'};
    cchar_t glyph;
    setcchar(&glyph, text, attrs, pair, nullptr);
    mvadd_wch(terminal_row, col, &glyph);
    return;
  }
  const NarrowGlyph glyph = NarrowGlyphFor(ch, LocaleByte, line_drawing_);
  const chtype shown =
      glyph.kind == NarrowGlyph::Kind::kLineDrawing ? NCURSES_ACS(glyph.value) : static_cast<chtype>(glyph.value);
  mvaddch(terminal_row, col, shown | attrs | COLOR_PAIR(pair));
}

void TerminalDisplay::PlaceCursor(const CursorState& cursor) {
  const int visibility = cursor.visible ? (cursor.block ? 2 : 1) : 0;
  if (visibility != cursor_visibility_) {
    // ncurses sends nothing when it believes the cursor already looks
    // right; after a stop it may not, so it is made to send.
    if (cursor_visibility_ < 0) curs_set(visibility == 0 ? 1 : 0);
    // curs_set fails on terminals that cannot change the cursor; the
    // display then simply keeps what the terminal shows.
    if (visibility == 2) {
      // Some terminal descriptions (tmux, GNU screen) never turn a hidden
      // cursor back on with the "very visible" request: the normal cursor
      // comes first, and stays where there is no distinct very visible one.
      if (cursor_visibility_ != 1) curs_set(1);
      if (HasVeryVisibleCursor()) curs_set(2);
    } else {
      curs_set(visibility);
    }
    cursor_visibility_ = visibility;
  }
  // The hidden row maps to terminal row 0, which max(row, 1) turns into the top row. With row 23
  // hidden, screen row 25 lands on terminal row 24, which is curses row 23.
  const int row = fold_.TerminalRow(std::clamp(cursor.row, 1, kScreenRows));
  const int col = std::clamp(cursor.col, 1, kScreenCols) - 1;
  move(std::max(row, 1) - 1, col);
}

void TerminalDisplay::SetCursorShape(const CursorState& cursor) {
  // Block cursor for insert mode, underline otherwise, where the terminal
  // can change the cursor style.
  if (!cursor.visible) return;
  // 2 and 4 are the DECSCUSR codes for a steady block and a steady underline; the Ss capability
  // takes the same number.
  const int shape = cursor.block ? 2 : 4;
  if (shape == cursor_shape_) return;
  if (const char* ss = TerminalCapability("Ss")) {
    session_.WriteRaw(TerminalBytes(tiparm(ss, shape)));
  } else if (TermNameStartsWith({"xterm", "tmux", "rxvt", "alacritty", "foot", "kitty"})) {
    session_.WriteRaw("\x1b[" + std::to_string(shape) + " q");
  } else {
    return;
  }
  cursor_shape_ = shape;
}

std::string TerminalDisplay::RestoreBytes() const {
  // If the shape was never changed, there is nothing to undo. Otherwise the bytes are Se, or CSI 0
  // q, which returns the terminal to its default shape.
  if (cursor_shape_ == -1) return {};
  if (TerminalCapability("Se")) return CapabilityBytes("Se");
  return "\x1b[0 q";
}

void TerminalDisplay::Present(const ScreenCells& cells, const CursorState& cursor) {
  if (&cells != &latest_) latest_ = cells;
  latest_cursor_ = cursor;
  have_latest_ = true;
  // The frame is stored even when it is not drawn, so a later Redraw or resize can show it.
  if (!session_.IsOpen() || too_small_) return;

  const RowFold fold = ChooseRowFold(cells, cursor, rows_);
  if (!(fold == fold_)) {
    fold_ = fold;
    shown_valid_ = false;
  }
  bool changed = !shown_valid_;
  const int terminal_rows = std::min(rows_, kScreenRows);
  for (int t = 1; t <= terminal_rows; ++t) {
    const int row = fold_.ScreenRow(t);
    if (row > kScreenRows) break;
    for (int col = 0; col < kScreenCols; ++col) {
      const std::size_t i = static_cast<std::size_t>((row - 1) * kScreenCols + col);
      if (!shown_valid_ || cells[i] != shown_[i]) {
        DrawCell(t - 1, col, cells[i]);
        changed = true;
      }
    }
  }
  if (!changed && SameCursor(cursor, shown_cursor_)) return;  // nothing to send
  shown_ = cells;
  shown_valid_ = true;
  shown_cursor_ = cursor;
  PlaceCursor(cursor);
  refresh();
  // The shape is written through the session after refresh, so it follows curses' own output.
  SetCursorShape(cursor);
}

std::string TerminalDisplay::RowsAsText(int first_row, int last_row) const {
  std::string out;
  first_row = std::max(first_row, 1);
  last_row = std::min(last_row, kScreenRows);
  for (int row = first_row; row <= last_row; ++row) {
    const CellWord* cells = &latest_[static_cast<std::size_t>((row - 1) * kScreenCols)];
    int end = kScreenCols;
    while (end > 0) {
      const std::uint8_t ch = CellChar(cells[end - 1]);
      // Trailing blank, NUL or 255 cells in attribute 0x07 are dropped. A blank in any other
      // attribute is kept because its colour shows.
      if (!((ch == ' ' || ch == 0 || ch == 255) && CellAttr(cells[end - 1]) == 0x07)) break;
      --end;
    }
    std::string line;
    TerminalStyle current;
    bool styled = false;
    for (int col = 0; col < end; ++col) {
      const TerminalStyle style = MapAttribute(CellAttr(cells[col]), depth_, bright_backgrounds_);
      if (!styled || !(style == current)) {
        AppendCapability(line, "sgr0");
        if (depth_ != ColourDepth::kMonochrome) {
          AppendColour(line, "setaf", style.fg);
          AppendColour(line, "setab", style.bg);
        }
        if (style.bold) AppendCapability(line, "bold");
        if (style.underline) AppendCapability(line, "smul");
        if (style.reverse) AppendCapability(line, "rev");
        if (style.blink) AppendCapability(line, "blink");
        current = style;
        styled = true;
      }
      const std::uint8_t ch = style.invisible ? ' ' : CellChar(cells[col]);
      if (session_.Utf8()) {
        AppendUtf8(line, Cp437ToUnicode(ch));
      } else {
        line.push_back(static_cast<char>(NarrowGlyphFor(ch, LocaleByte, "").value));
      }
    }
    // Each styled line ends with sgr0, so the terminal's normal style follows it.
    if (styled) AppendCapability(line, "sgr0");
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace kelvo
