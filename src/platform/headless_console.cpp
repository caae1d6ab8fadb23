/*
 * A scripted console for tests: the builder calls append steps to a queue and return the console
 * for chaining, and each Pump takes steps off that queue into the key queue, the mouse state or
 * the press counters. Present only records the last cells and cursor, which the text and cell
 * readers read back with 1-based coordinates. The clock moves only by the wait passed to Pump.
 */
#include "platform/headless_console.h"

namespace kelvo {

HeadlessConsole::HeadlessConsole() { shown_.fill(MakeCell(' ', 0x07)); }

HeadlessConsole& HeadlessConsole::Key(int code) {
  script_.push_back(KeyStep{code});
  return *this;
}

HeadlessConsole& HeadlessConsole::Type(std::string_view text) {
  // Bytes pass as unsigned char so values above 127 are queued as 128..255, never as negative
  // codes, which would read as extended keys.
  for (unsigned char c : text) script_.push_back(KeyStep{c});
  return *this;
}

HeadlessConsole& HeadlessConsole::Press(int row, int col, int button) {
  script_.push_back(PressStep{row, col, button});
  return *this;
}

HeadlessConsole& HeadlessConsole::Release() {
  script_.push_back(ReleaseStep{});
  return *this;
}

HeadlessConsole& HeadlessConsole::Click(int row, int col, int button) { return Press(row, col, button).Release(); }

HeadlessConsole& HeadlessConsole::Then(std::function<void()> check) {
  script_.push_back(CheckStep{std::move(check)});
  return *this;
}

HeadlessConsole& HeadlessConsole::Idle(int polls) {
  for (int i = 0; i < polls; ++i) script_.push_back(IdleStep{});
  return *this;
}

void HeadlessConsole::Present(const ScreenCells& cells, const CursorState& cursor) {
  shown_ = cells;
  cursor_ = cursor;
  ++present_count_;
}

// One poll consumes one step of the script, so the order in which the
// program sees keys, presses and releases is exactly the script's.
void HeadlessConsole::Pump(int wait_ms) {
  if (wait_ms > 0) now_ms_ += static_cast<std::uint64_t>(wait_ms);
  while (!script_.empty()) {
    Step step = std::move(script_.front());
    script_.pop_front();
    if (auto* k = std::get_if<KeyStep>(&step)) {
      keys_.push_back(k->code);
      return;
    }
    if (auto* p = std::get_if<PressStep>(&step)) {
      // Button 1 sets bit 0, 2 bit 1 and 3 bit 2, matching MouseStatus.
      int bit = 1 << (p->button - 1);
      mouse_.buttons |= bit;
      mouse_.row = p->row;
      mouse_.col = p->col;
      MousePressInfo& info = presses_[p->button - 1];
      ++info.count;
      info.row = p->row;
      info.col = p->col;
      return;
    }
    if (std::holds_alternative<ReleaseStep>(step)) {
      // A release clears every button at once.
      mouse_.buttons = 0;
      return;
    }
    if (auto* c = std::get_if<CheckStep>(&step)) {
      c->check();
      continue;  // a check-point is not input: go on to the next step
    }
    return;  // an idle poll
  }
  // When the script runs out and endless idling is off, the exception ends a program still waiting
  // for input.
  if (!endless_idle_) throw HeadlessScriptEnded();
}

std::optional<int> HeadlessConsole::PopKey() {
  if (keys_.empty()) return std::nullopt;
  int k = keys_.front();
  keys_.pop_front();
  return k;
}

MousePressInfo HeadlessConsole::TakePresses(int button) {
  if (button < 1 || button > 3) return {};
  MousePressInfo info = presses_[button - 1];
  // Only the count is reset; the last press's cell stays for the next query.
  presses_[button - 1].count = 0;
  return info;
}

std::string HeadlessConsole::RowText(int row) const { return Text(row, 1, kScreenCols); }

std::string HeadlessConsole::Text(int row, int col, int length) const {
  std::string out;
  if (row < 1 || row > kScreenRows) return out;
  // Columns outside 1..80 are skipped, so the text may be shorter than length.
  for (int c = col; c < col + length && c <= kScreenCols; ++c) {
    if (c < 1) continue;
    out.push_back(static_cast<char>(CellChar(shown_[(row - 1) * kScreenCols + (c - 1)])));
  }
  return out;
}

std::uint8_t HeadlessConsole::AttrAt(int row, int col) const {
  return CellAttr(shown_[(row - 1) * kScreenCols + (col - 1)]);
}

std::uint8_t HeadlessConsole::CharAt(int row, int col) const {
  return CellChar(shown_[(row - 1) * kScreenCols + (col - 1)]);
}

std::pair<int, int> HeadlessConsole::Find(std::string_view text) const {
  for (int r = 1; r <= kScreenRows; ++r) {
    std::string line = RowText(r);
    auto pos = line.find(text);
    // Rows are scanned top-down and the first match's 1-based row and column returned; {0, 0}
    // means not found.
    if (pos != std::string::npos) return {r, static_cast<int>(pos) + 1};
  }
  return {0, 0};
}

}  // namespace kelvo
