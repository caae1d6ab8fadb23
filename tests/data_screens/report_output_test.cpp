// The report's buffered output, written to a file by a thread of its own:
// whatever the sizes of the pieces (some far larger than the buffer), the
// file holds them all, in order, once; a write failing on the way ends the
// run with its error.
#include "data_screens/report/report_output.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "core/error_cell.h"
#include "core/file_access.h"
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

// A file that cannot grow past a limit (as on a full disk): the failure
// met by the writer comes out as the run's error, the file stops where the
// disk did, and nothing written after the failure reaches it.
TEST(ReportOutputTest, AWriteFailingOnTheWayEndsTheRunWithItsError) {
  test::TempDir dir;
  const std::string name = dir.File("FULL.TXT");
  constexpr rlim_t kLimit = 300'000;
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = kLimit;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  int error = 0;
  {
    ReportOutput output;
    ASSERT_TRUE(output.Open(name, false));
    const std::string line(130, 'x');
    for (int i = 0; i < 20'000 && output.Error() == 0; ++i) output.Write(line);
    output.Close();
    error = output.Error();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(error, ErrorCodeForErrno(EFBIG));
  EXPECT_EQ(std::filesystem::file_size(name), kLimit);
  SetError(0);
}

}  // namespace
}  // namespace kelvo
