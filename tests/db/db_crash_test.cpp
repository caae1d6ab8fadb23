// Crash safety: a process killed in the middle of a long run of appends
// leaves every record whose append returned in a table that opens, and
// reindexing brings the indexes back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "datastore/db/dbase.h"
#include "support/dbase_reference.h"

namespace kelvo {
namespace {

// SEQ C8, NAME C30, TYPE C6: the content follows from the record number.
std::string RecordFor(std::uint32_t n) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, " %08u%-30s%-6s", n, ("NAME " + std::to_string(n * 7919 % 1000)).c_str(),
                ("R" + std::to_string(n % 5)).c_str());
  return buffer;
}

std::string KeyFor(std::size_t slot, std::string_view record) {
  switch (slot) {
    case 0:
      return std::string(record.substr(1, 8));  // SEQ
    case 1:
      return std::string(record.substr(9, 30)) + std::string(record.substr(1, 8));  // NAME+SEQ
    default:
      return std::string(record.substr(39, 6));  // TYPE
  }
}

constexpr int kKeyLengths[] = {8, 38, 6};
constexpr bool kUnique[] = {true, true, false};

[[noreturn]] void AppendForever(const std::string& dir, int report_fd) {
  int table = 0;
  int index[3] = {};
  if (DbOpen(table, dir + "/C.DBF", kDbReadWrite) != 0) ::_exit(2);
  for (int i = 0; i < 3; ++i) {
    int length = 0;
    if (DbIndexOpen(index[i], dir + "/C" + std::to_string(i) + ".NDX", kDbReadWrite, false, "", length,
                    kDbIndexOpenExisting) != 0) {
      ::_exit(3);
    }
  }
  for (std::uint32_t n = 1;; ++n) {
    std::string record = RecordFor(n);
    double number = 0;
    if (DbWriteRecord(table, number, record) != 0 || number != n) ::_exit(4);
    for (int i = 0; i < 3; ++i) {
      if (DbKeyAdd(index[i], KeyFor(std::size_t(i), record), number) != 0) ::_exit(5);
    }
    if (::write(report_fd, &n, sizeof n) != sizeof n) ::_exit(6);
  }
}

TEST(DbCrash, KilledAppendsKeepReturnedRecords) {
  test::TempDir dir;
  int table = 0;
  ASSERT_EQ(DbCreate(table, dir.File("C.DBF"), kDbReadWrite), 0);
  ASSERT_EQ(DbDefineField(table, "SEQ", "C", 8, 0), 0);
  ASSERT_EQ(DbDefineField(table, "NAME", "C", 30, 0), 0);
  ASSERT_EQ(DbDefineField(table, "TYPE", "C", 6, 0), 0);
  ASSERT_EQ(DbEndDefinition(table), 0);
  ASSERT_EQ(DbClose(table), 0);
  for (int i = 0; i < 3; ++i) {
    int h = 0, length = kKeyLengths[i];
    ASSERT_EQ(DbIndexOpen(h, dir.File("C" + std::to_string(i) + ".NDX"), kDbReadWrite, kUnique[i], "K", length,
                          kDbIndexCreate),
              0);
    ASSERT_EQ(DbIndexClose(h), 0);
  }

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    AppendForever(dir.path(), fds[1]);
  }
  ::close(fds[1]);
  std::uint32_t last = 0, n = 0;
  bool killed = false;
  while (::read(fds[0], &n, sizeof n) == sizeof n) {
    ASSERT_EQ(n, last + 1);
    last = n;
    if (!killed && last >= 20000) {
      ::kill(child, SIGKILL);
      killed = true;
    }
  }
  ::close(fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with " << WEXITSTATUS(status);

  // Every reported record is there; the table opens and reads cleanly.
  // Opening counts in a record the kill left written but not yet counted,
  // so the table is read after it.
  ASSERT_EQ(DbOpen(table, dir.File("C.DBF"), kDbReadWrite), 0);
  test::RefTable t = test::ReadReferenceTable(dir.File("C.DBF"));
  ASSERT_EQ(t.error, "");
  ASSERT_GE(t.record_count, last);
  for (std::uint32_t i = 1; i <= t.record_count; ++i) ASSERT_EQ(t.records[i - 1], RecordFor(i)) << i;

  // The indexes were never flushed: build them again from the records.
  std::vector<int> handles;
  for (int i = 0; i < 3; ++i) {
    int h = 0, length = kKeyLengths[i];
    ASSERT_EQ(DbIndexOpen(h, dir.File("C" + std::to_string(i) + ".NDX"), kDbReadWrite, kUnique[i], "K", length,
                          kDbIndexCreate),
              0);
    handles.push_back(h);
  }
  ASSERT_EQ(
      DbReindex(
          table, handles, [](std::size_t slot, std::string_view r, std::string& key) { key = KeyFor(slot, r); }, true),
      0);
  std::vector<double> walked;
  double reached = 0;
  for (int rc = DbIndexMove(handles[0], "", reached, kMoveFirst); rc == 0;
       rc = DbIndexMove(handles[0], "", reached, kMoveNext)) {
    walked.push_back(reached);
  }
  ASSERT_EQ(walked.size(), t.record_count);
  for (std::size_t i = 0; i < walked.size(); ++i) ASSERT_EQ(walked[i], double(i + 1));
  ASSERT_EQ(DbIndexMove(handles[1], "NAME 0", reached, kMoveFind), 0);
  ASSERT_EQ(DbCloseAll(), 0);
  for (int i = 0; i < 3; ++i) {
    test::RefIndex x = test::ReadReferenceIndex(dir.File("C" + std::to_string(i) + ".NDX"));
    ASSERT_EQ(x.error, "");
    EXPECT_EQ(x.entries.size(), t.record_count);
  }
}

}  // namespace
}  // namespace kelvo
