// Test fixture for screens driven through the headless console: installs a
// fresh console and toolbox state, runs the test in its own empty data
// directory, and reads the screen back as text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/headless_console.h"
#include "support/data_dir_fixture.h"

namespace kelvo::test {

class HeadlessTest : public DataDirTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The screen as the program last drew it (flushed first).
  std::string Row(int row);
  std::string Text(int row, int col, int length);
  std::uint8_t Attr(int row, int col);
  std::pair<int, int> Find(std::string_view text);
  // Whether the text is on the screen; either way the message carries the
  // whole screen, so that a failing EXPECT_TRUE or EXPECT_FALSE shows it.
  ::testing::AssertionResult OnScreen(std::string_view text);
  // The 25 rows, numbered, in UTF-8.
  std::string ScreenDump();

  HeadlessConsole console_;
};

}  // namespace kelvo::test
