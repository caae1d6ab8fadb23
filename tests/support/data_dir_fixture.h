// Tests that run in their own fresh, empty data directory: the directory is
// made under the system's temporary folder, becomes the current directory
// for the test, and is removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kelvo::test {

class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Copies the built support files into the data directory.
  void CopySupportFiles();

  std::filesystem::path data_dir_;
  std::filesystem::path old_dir_;
};

// A fresh empty directory under the system's temporary folder.
std::filesystem::path MakeTempDir(const std::string& prefix);
// Where the build put KELVO.QSL, KELVO.QFL and KELVO.HLP.
std::filesystem::path SupportBuildDir();

}  // namespace kelvo::test
