/*
 * A test fixture that sends screen output to an in-memory console. SetUp installs the console and
 * resets the toolbox and mouse state before the base SetUp; TearDown uninstalls it after the base
 * TearDown. Every query flushes the screen first so that it sees the latest drawing.
 */
#include "support/headless_fixture.h"

#include "core/cp437.h"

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

std::string HeadlessTest::ScreenDump() {
  std::string dump;
  for (int row = 1; row <= 25; ++row) {
    std::string number = std::to_string(row);
    // Rows 1 to 25, each numbered right-aligned in three columns and converted from CP437 to UTF-8
    // between bars.
    dump += std::string(3 - number.size(), ' ') + number + "|" + Cp437ToUtf8(Row(row)) + "|\n";
  }
  return dump;
}

::testing::AssertionResult HeadlessTest::OnScreen(std::string_view text) {
  // A row of 0 from Find means the text was not found.
  const bool shown = Find(text).first != 0;
  ::testing::AssertionResult result = shown ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
  return result << "\"" << text << "\" " << (shown ? "is" : "is not") << " on the screen:\n" << ScreenDump();
}

}  // namespace kelvo::test
