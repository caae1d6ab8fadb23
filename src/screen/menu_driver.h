// The one engine behind every menu: lays out items in one or two columns,
// paints hot letters, moves a highlight bar, selects by Enter, hot letter
// or click, cancels with Esc. Each call handles at most one key, so the
// caller keeps its clock and status-bar buttons alive between calls.
#pragma once

#include <string>
#include <vector>

namespace kelvo {

namespace menu_state {
constexpr int kDraw = 1;      // first call: set up and draw
constexpr int kMoved = 2;     // the highlight moved; drawn by the next call
constexpr int kReading = 3;   // nothing decided yet
constexpr int kFinished = 4;  // choice holds the item, or -1 for Esc
constexpr int kRelease = 5;   // release the work arrays
}  // namespace menu_state

struct Menu {
  // Caller's settings. Items are widened to " text " on the first call and
  // kept widened.
  std::vector<std::string> items;
  std::vector<int> hot_positions;  // per item, counted from 0 in the caller's text
  int base_row = 1;
  int base_col = 1;  // after a click on no item: the clicked row and column
  int row_gap = 0;
  int columns = 1;
  int column_gap = 0;
  int choice = 0;  // 1..N; 0 means 1 on the first call; -1 cancelled
  int normal_attr = 7;
  int highlight_attr = 112;
  int hot_attr = 15;
  int state = menu_state::kDraw;
  int key = 0;  // the key read by the last call

  // Work arrays kept between calls.
  bool widened = false;  // items already carry their blanks
  std::vector<int> hot_codes;
  std::vector<int> item_rows;
  std::vector<int> item_cols;
};

void MenuDriver(Menu& menu);

}  // namespace kelvo
