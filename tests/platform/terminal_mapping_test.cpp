// The terminal backend's pure mappings: the 25 screen rows on a 24-row
// terminal, the Esc delay, and the characters of narrow locales.
#include <gtest/gtest.h>

#include <string>

#include "platform/narrow_glyph.h"
#include "platform/row_fold.h"
#include "platform/terminal_input.h"

namespace kelvo {
namespace {

// Every cell starts as a space with attribute 0x17, so rows the helpers below do not write hold no
// text.
ScreenCells Blank() {
  ScreenCells cells;
  cells.fill(MakeCell(' ', 0x17));
  return cells;
}

void Write(ScreenCells& cells, int row, int col, std::string_view text) {
  // Rows and columns are 1-based; the index is (row − 1) × kScreenCols + (col − 1), so with 80
  // columns row 25, column 4 is 24 × 80 + 3 = 1923.
  for (unsigned char c : text) cells[(row - 1) * kScreenCols + (col++ - 1)] = MakeCell(c, 0x17);
}

// One byte, 78 repeats and one byte make 80 cells from column 1, filling the whole row.
void Frame(ScreenCells& cells, int row) { Write(cells, row, 1, "\xD4" + std::string(78, '\xCD') + "\xBE"); }

// The screens of the program as their rows 1, 23, 24 and 25 look.
ScreenCells MainMenuLike() {
  ScreenCells cells = Blank();
  Write(cells, 1, 1, "  Menu  \xB3      Kelvo Manager Main Menu");
  Frame(cells, 23);
  Write(cells, 24, 3, " Alt H \xDC Help     Esc  \xDC Exit");
  Write(cells, 25, 4, "\xDF\xDF\xDF\xDF\xDF\xDF\xDF         \xDF\xDF\xDF\xDF\xDF\xDF\xDF");
  return cells;
}

// Text in row 25 is what makes this screen fold away row 23 instead of row 25 in the cases below.
ScreenCells FormLike() {  // key hints in row 25
  ScreenCells cells = MainMenuLike();
  Write(cells, 25, 44, "F8 List  F10 Save  PgUp/PgDn Move");
  return cells;
}

// Rows 1 to 24 all hold text unless with_blank_line overwrites row 12 with spaces; row 25 holds
// the help line, so the plain version has no blank row.
ScreenCells ReportViewerLike(bool with_blank_line) {
  ScreenCells cells = Blank();
  for (int row = 1; row <= 24; ++row) Write(cells, row, 1, "report line " + std::to_string(row));
  if (with_blank_line) Write(cells, 12, 1, std::string(20, ' '));
  Write(cells, 25, 4, "Use the arrow keys, PgUp, PgDn, Home and End to browse. Press ESC to exit.");
  return cells;
}

TEST(RowFold, OneRowOfTwentyFiveIsFoldedAwayByWhatTheScreenShows) {
  const CursorState hidden_cursor{};
  struct Case {
    const char* screen;
    ScreenCells cells;
    CursorState cursor;
    int terminal_rows;
    int hidden;
  };
  // hidden is the screen row left off a shorter terminal, 0 for none when the terminal has 25 rows
  // or more; the fold moves off the row the cursor is on, so with the cursor on row 23 it takes
  // row 22 instead, and the report viewer with no blank line loses row 23 though it holds text.
  const Case cases[] = {
      {"25 rows: nothing folded", FormLike(), hidden_cursor, 25, 0},
      {"taller terminal", ReportViewerLike(false), hidden_cursor, 40, 0},
      {"main menu: the button shadows", MainMenuLike(), hidden_cursor, 24, 25},
      {"form with hints: the frame's bottom line", FormLike(), hidden_cursor, 24, 23},
      {"form, cursor on row 23: the lowest blank row", FormLike(), {23, 5, true, false}, 24, 22},
      {"report viewer: a blank report line", ReportViewerLike(true), hidden_cursor, 24, 12},
      {"report viewer, no blank line", ReportViewerLike(false), hidden_cursor, 24, 23},
      {"report viewer, cursor on row 23", ReportViewerLike(false), {23, 1, true, false}, 24, 22},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseRowFold(c.cells, c.cursor, c.terminal_rows).hidden, c.hidden) << c.screen;
  }
}

TEST(RowFold, TerminalAndScreenRowsMapBothWays) {
  // With row 23 folded away, terminal rows 1–22 are screen rows 1–22 and terminal rows 23 and 24
  // show screen rows 24 and 25; screen row 23 has no terminal row, so TerminalRow gives 0 for it.
  const RowFold fold{23};
  const int screen_rows[] = {1, 2, 22, 24, 25};
  for (int t = 1; t <= 22; ++t) EXPECT_EQ(fold.ScreenRow(t), t);
  EXPECT_EQ(fold.ScreenRow(23), 24);  // the status bar's buttons
  EXPECT_EQ(fold.ScreenRow(24), 25);
  for (int row : screen_rows) EXPECT_EQ(fold.ScreenRow(fold.TerminalRow(row)), row) << row;
  EXPECT_EQ(fold.TerminalRow(23), 0);
  // A default RowFold hides nothing, so both mappings are the identity, even for row 25.
  const RowFold none{};
  EXPECT_EQ(none.ScreenRow(25), 25);
  EXPECT_EQ(none.TerminalRow(25), 25);
}

TEST(EscDelay, EscdelayConventionWithDefaultsForLocalAndRemote) {
  struct Case {
    const char* escdelay;
    bool remote;
    int ms;
  };
  // ESCDELAY counts only as a plain number of milliseconds: unset, empty, negative or non-numeric
  // text such as "fast" or "50ms" falls back to 100 ms locally or 300 ms over ssh, values above
  // 10000 are cut, so "99999" gives 10000, and "0" means no wait.
  const Case cases[] = {
      {nullptr, false, 100}, {nullptr, true, 300},    {"", false, 100},   {"25", true, 25},    {"0", false, 0},
      {"1000", false, 1000}, {"99999", false, 10000}, {"-5", false, 100}, {"fast", true, 300}, {"50ms", false, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscDelayMs(c.escdelay, c.remote), c.ms)
        << (c.escdelay ? c.escdelay : "(unset)") << (c.remote ? " over ssh" : "");
  }
}

// Each maps a character to its byte in a narrow set, Latin-1 below 256 or ASCII below 128, and -1
// when the set lacks it; NarrowGlyphFor takes one of them as the locale's set.
int Latin1(char32_t ch) { return ch < 256 ? static_cast<int>(ch) : -1; }
int Ascii(char32_t ch) { return ch < 128 ? static_cast<int>(ch) : -1; }

TEST(NarrowGlyph, NearestCharacterTheLocaleAndTerminalHave) {
  using K = NarrowGlyph::Kind;
  // These list the line-drawing characters a terminal offers; the Linux console set adds five,
  // among them '0', which is why code 219 uses line drawing there but falls back to '#' with the
  // plain set.
  const std::string vt100 = "`afgjklmnopqrstuvwxyz{|}~";  // xterm's set: no block
  const std::string linux_console = vt100 + "+,-.0";
  struct Case {
    const char* what;
    std::uint8_t code;
    bool latin1;
    const std::string* line_drawing;  // nullptr: none may be used
    NarrowGlyph glyph;
  };
  // The cases show the order of choice: the locale's own character, then the terminal's line
  // drawing, then an ASCII look-alike; code 156 gives 0xA3 under Latin-1 but the line-drawing '}'
  // under ASCII.
  const Case cases[] = {
      {"ASCII letter", 'A', false, &vt100, {K::kByte, 'A'}},
      {"e acute, Latin-1", 130, true, &vt100, {K::kByte, 0xE9}},
      {"e acute, ASCII", 130, false, &vt100, {K::kByte, 'e'}},
      {"pound sign, Latin-1", 156, true, &vt100, {K::kByte, 0xA3}},
      {"pound sign, ASCII with line drawing", 156, false, &vt100, {K::kLineDrawing, '}'}},
      {"double frame line", 205, true, &vt100, {K::kLineDrawing, 'q'}},
      {"double frame line, no line drawing", 205, false, nullptr, {K::kByte, '='}},
      {"frame corner, no line drawing", 213, true, nullptr, {K::kByte, '+'}},
      {"single vertical, no line drawing", 179, false, nullptr, {K::kByte, '|'}},
      {"button shadow upper half", 223, false, &vt100, {K::kByte, ' '}},
      {"button shadow lower half", 220, true, &linux_console, {K::kByte, ' '}},
      {"full block where the terminal has it", 219, false, &linux_console, {K::kLineDrawing, '0'}},
      {"full block where it has not", 219, false, &vt100, {K::kByte, '#'}},
      {"bullet, Latin-1 middle dot", 250, true, &vt100, {K::kByte, 0xB7}},
      {"bullet, ASCII with line drawing", 7, false, &vt100, {K::kLineDrawing, '~'}},
      {"bullet, ASCII", 249, false, nullptr, {K::kByte, '.'}},
      {"degree, Latin-1", 248, true, nullptr, {K::kByte, 0xB0}},
      {"degree, ASCII", 248, false, nullptr, {K::kByte, 'o'}},
      {"micro, ASCII", 230, false, nullptr, {K::kByte, 'u'}},
      {"NUL and no-break space", 255, false, nullptr, {K::kByte, ' '}},
  };
  for (const Case& c : cases) {
    // A null pointer becomes an empty set, so no line-drawing character can be chosen.
    const std::string_view line_drawing = c.line_drawing ? std::string_view(*c.line_drawing) : "";
    const NarrowGlyph got = NarrowGlyphFor(c.code, c.latin1 ? Latin1 : Ascii, line_drawing);
    EXPECT_TRUE(got == c.glyph) << c.what << ": got " << int(got.kind) << " " << int(got.value);
  }
  // Nothing outside ASCII reaches an ASCII locale.
  for (int code = 0; code < 256; ++code) {
    // With an ASCII locale and no line drawing, each of the 256 codes must come out as a printable
    // byte from 32 to 126, so nothing unprintable reaches such a terminal.
    const NarrowGlyph g = NarrowGlyphFor(static_cast<std::uint8_t>(code), Ascii, "");
    EXPECT_TRUE(g.value >= 32 && g.value < 127) << code;
  }
}

}  // namespace
}  // namespace kelvo
