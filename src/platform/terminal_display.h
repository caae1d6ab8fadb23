// Showing the screen on a terminal: PC attributes as the terminal's
// colours, PC characters as Unicode or as the nearest characters a
// narrower locale has, only the cells that changed since the last frame,
// the cursor and its shape, the 25 rows folded into 24 on a terminal that
// small, and a notice while the terminal is smaller still.
#pragma once

#include <string>
#include <vector>

#include "platform/colour_map.h"
#include "platform/console.h"
#include "platform/row_fold.h"
#include "platform/terminal_session.h"

namespace kelvo {

class TerminalDisplay {
 public:
  explicit TerminalDisplay(TerminalSession& session) : session_(session) {}

  // Chooses the colours and characters for the terminal just taken over.
  void Start(bool allow_colour);

  ColourDepth Depth() const { return depth_; }
  void SetBrightBackgrounds(bool on);

  // Shows the frame (only what changed), or keeps it for later while the
  // notice is up.
  void Present(const ScreenCells& cells, const CursorState& cursor);

  // The terminal now has this size: the screen, folded or not, or the
  // notice.
  void Resize(int rows, int cols);
  // After a stop: what the terminal shows, the cursor's visibility and
  // shape are unknown; everything is sent again.
  void Forget();

  // The terminal is smaller than 80 x 24: only the notice shows.
  bool TooSmall() const { return too_small_; }
  // How the screen rows sit on the terminal rows now.
  const RowFold& Fold() const { return fold_; }

  // Bytes that put back what the display changed beyond ncurses (the
  // cursor shape), for the restore.
  std::string RestoreBytes() const;

  // Rows of the last frame as text with the terminal's colour sequences,
  // one line each, for printing after the screen is given back. Blanks at
  // the end of a row in the normal attribute are left out.
  std::string RowsAsText(int first_row, int last_row) const;

 private:
  void ChooseColours(bool allow_colour);
  void Redraw();
  void DrawNotice();
  void DrawCell(int terminal_row, int col, CellWord cell);
  void PlaceCursor(const CursorState& cursor);
  void SetCursorShape(const CursorState& cursor);
  short PairFor(int fg, int bg);

  TerminalSession& session_;
  ColourDepth depth_ = ColourDepth::kSixteen;
  bool bright_backgrounds_ = false;
  bool too_small_ = false;
  int rows_ = kScreenRows;
  std::string line_drawing_;  // letters of the terminal's line-drawing set

  // What the terminal shows now (shown_valid_ false: unknown, draw all).
  ScreenCells shown_{};
  bool shown_valid_ = false;
  RowFold fold_;
  CursorState shown_cursor_{};
  ScreenCells latest_{};
  CursorState latest_cursor_{};
  bool have_latest_ = false;
  int cursor_visibility_ = -1;  // last curs_set value; -1 unknown
  int cursor_shape_ = -1;       // last cursor style sent; -1 none yet

  // Colour pairs handed out so far: index fg * 16 + bg -> pair number.
  std::vector<short> pairs_;
  short next_pair_ = 1;
};

}  // namespace kelvo
