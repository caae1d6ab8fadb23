// Test fixture for screens driven through the headless console: installs a
// fresh console and toolbox state, runs the test in its own empty data
// directory, and reads the screen back as text.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/headless_console.h"

namespace kelvo::test {

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The screen as the program last drew it (flushed first).
  std::string Row(int row);
  std::string Text(int row, int col, int length);
  std::uint8_t Attr(int row, int col);
  std::pair<int, int> Find(std::string_view text);
  // Copies the built support files into the data directory.
  void CopySupportFiles();

  HeadlessConsole console_;
  std::filesystem::path data_dir_;
  std::filesystem::path old_dir_;
};

// A fresh empty directory under the system's temporary folder.
std::filesystem::path MakeTempDir(const std::string& prefix);
// Where the build put KELVO.QSL, KELVO.QFL and KELVO.HLP.
std::filesystem::path SupportBuildDir();

}  // namespace kelvo::test
