/*
 * SetUp makes each test's data directory with mkdtemp, which fills in the XXXXXX suffix, and
 * enters it. TearDown returns to the saved directory and removes the tree, ignoring errors.
 * CopySupportFiles copies three files from the build directory set at compile time.
 */
#include "support/data_dir_fixture.h"

#include <stdlib.h>

#include <stdexcept>

namespace kelvo::test {

std::filesystem::path MakeTempDir(const std::string& prefix) {
  std::string templ = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  char* made = mkdtemp(templ.data());
  if (!made) throw std::runtime_error("cannot make a temporary directory");
  return made;
}

std::filesystem::path SupportBuildDir() { return KELVO_SUPPORT_BUILD_DIR; }

void DataDirTest::SetUp() {
  old_dir_ = std::filesystem::current_path();
  data_dir_ = MakeTempDir("kelvo-test");
  std::filesystem::current_path(data_dir_);
}

void DataDirTest::TearDown() {
  std::filesystem::current_path(old_dir_);
  std::error_code ec;
  std::filesystem::remove_all(data_dir_, ec);
}

void DataDirTest::CopySupportFiles() {
  for (const char* name : {"KELVO.QSL", "KELVO.QFL", "KELVO.HLP"}) {
    std::filesystem::copy_file(SupportBuildDir() / name, data_dir_ / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace kelvo::test
