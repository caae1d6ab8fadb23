#include "screen/input.h"
#include "screen/toolbox_state.h"
#include "screen/video.h"
#include "support/headless_fixture.h"

#include <unistd.h>

#include <cstdlib>

namespace kelvo::test {

std::filesystem::path MakeTempDir(const std::string& prefix) {
  std::string templ = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  char* made = mkdtemp(templ.data());
  if (!made) throw std::runtime_error("cannot make a temporary directory");
  return made;
}

std::filesystem::path SupportBuildDir() { return KELVO_SUPPORT_BUILD_DIR; }

void HeadlessTest::SetUp() {
  SetActiveConsole(&console_);
  ResetToolboxState();
  MouseReset();
  old_dir_ = std::filesystem::current_path();
  data_dir_ = MakeTempDir("kelvo-test");
  std::filesystem::current_path(data_dir_);
}

void HeadlessTest::TearDown() {
  std::filesystem::current_path(old_dir_);
  std::error_code ec;
  std::filesystem::remove_all(data_dir_, ec);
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

void HeadlessTest::CopySupportFiles() {
  for (const char* name : {"KELVO.QSL", "KELVO.QFL", "KELVO.HLP"}) {
    std::filesystem::copy_file(SupportBuildDir() / name, data_dir_ / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace kelvo::test
