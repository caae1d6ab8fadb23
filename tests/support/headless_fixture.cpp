#include "support/headless_fixture.h"

#include "screen/input.h"
#include "screen/toolbox_state.h"
#include "screen/video.h"

namespace kelvo::test {

void HeadlessTest::SetUp() {
  SetActiveConsole(&console_);
  ResetToolboxState();
  MouseReset();
  DataDirTest::SetUp();
}

void HeadlessTest::TearDown() {
  DataDirTest::TearDown();
  SetActiveConsole(nullptr);
}

std::string HeadlessTest::Row(int row) {
  FlushScreen();
  return console_.RowText(row);
}

std::string HeadlessTest::Text(int row, int col, int length) {
  FlushScreen();
  return console_.Text(row, col, length);
}

std::uint8_t HeadlessTest::Attr(int row, int col) {
  FlushScreen();
  return console_.AttrAt(row, col);
}

std::pair<int, int> HeadlessTest::Find(std::string_view text) {
  FlushScreen();
  return console_.Find(text);
}

}  // namespace kelvo::test
