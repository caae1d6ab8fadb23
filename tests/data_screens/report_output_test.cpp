// The report's buffered output: whatever the sizes of the pieces (some far
// larger than the buffer), the file holds them all, in order, once.
#include "data_screens/report/report_output.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "core/error_cell.h"
#include "support/dbase_reference.h"

namespace kelvo {
namespace {

TEST(ReportOutputTest, PiecesOfEverySizeReachTheFileInOrder) {
  test::TempDir dir;
  const std::string name = dir.File("OUT.TXT");
  std::string expected;
  {
    ReportOutput output;
    output.Write("before the file is open");  // dropped
    ASSERT_TRUE(output.Open(name, false));
    std::mt19937 random(3);
    for (int i = 0; i < 400; ++i) {
      const std::size_t size = i % 50 == 0 ? 150'000 + random() % 100'000 : random() % 300;
      std::string piece(size, char('A' + i % 26));
      output.Write(piece);
      expected += piece;
    }
    output.Close();
    EXPECT_EQ(output.Error(), 0);
  }
  std::ifstream in(name, std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected);
  SetError(0);
}

}  // namespace
}  // namespace kelvo
