// Files kept in tests/data/viewer/ (seeds of the viewer's fuzzer and any
// input that once made it fail) are shown in windows of several shapes and
// walked with every key the viewer knows; none may crash or hang it.
#include <filesystem>
#include <vector>

#include "data_screens/report/report_viewer.h"
#include "reports/report_fixture.h"
#include "screen/input.h"

namespace kelvo::test {
namespace {

class ReportViewerKeptInputsTest : public ReportTest {};

TEST_F(ReportViewerKeptInputsTest, EveryKeptFileIsShownAndWalked) {
  const std::filesystem::path root = std::filesystem::path(KELVO_TEST_DATA_DIR) / "viewer";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(root))
    if (entry.is_regular_file()) files.push_back(entry.path());
  ASSERT_FALSE(files.empty());
  const int keys[] = {key::kEnd, key::kPgUp, key::kRight, key::kDown,    key::kPgDn,     key::kCtrlRight,
                      key::kUp,  key::kLeft, key::kHome,  key::kCtrlEnd, key::kCtrlPgDn, 'x'};
  const BrowseWindow shapes[] = {{}, {7, 5, 3, 5, 60, 0}, {7, 24, 79, 25, 80, 1}, {7, 1, 1, 1, 1, 3}};
  std::vector<char> buffer(kBrowseBufferBytes);
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    for (BrowseWindow window : shapes) {
      for (int k : keys) BrowseTextFile(file.string(), k, 1, window, buffer);
    }
    BrowseWindow whole;
    console_.Key(key::kEnd).Key(key::kPgUp).Key(key::kHome).Key(key::kEsc);
    try {
      BrowseTextFile(file.string(), key::kPgDn, 0, whole, buffer);
    } catch (const HeadlessScriptEnded&) {
      ADD_FAILURE() << "viewer still open";
    }
    EXPECT_TRUE(console_.ScriptDone());
  }
}

}  // namespace
}  // namespace kelvo::test
