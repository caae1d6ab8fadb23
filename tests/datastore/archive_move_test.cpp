// Archiving and restoring records without a screen: which records move,
// what stops a table's run or the whole run, records left in both tables
// by an interrupted run, and a round trip over random shop data.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "archive_fixture.h"
#include "core/error_cell.h"
#include "core/text.h"
#include "support/child_process.h"

namespace kelvo {
namespace {

using test::ArchiveTest;
using Tables = test::TableRecords;

class ArchiveMoveTest : public ArchiveTest {
 protected:
  // R-12 counted on 1993-03-31 and 1993-06-30, R-22 once on 1993-06-30:
  // a small shop with records on both sides of each count.
  void FillSmallShop() {
    AddRefrigerant("R-12");
    AddRefrigerant("R-22");
    AddCount("19930331", "R-12");
    AddCount("19930630", "R-12");
    AddCount("19930630", "R-22");
    AddTransaction(kAcquisitions, "A1", "19930115", "R-12");
    AddTransaction(kAcquisitions, "A2", "19930630", "R-12");  // on the day of the newest count
    AddTransaction(kAcquisitions, "A3", "19930701", "R-12");  // after it: open
    AddTransaction(kAcquisitions, "A4", "19930201", "R-22");
    AddTransaction(kAcquisitions, "A5", "19930201", "R-44");  // never counted
    AddTransaction(kDisposals, "D1", "19930401", "R-12");
    AddTransaction(kDisposals, "D2", "19930801", "R-22");
    AddTransaction(kJobUsage, "J1", "19930105", "R-22");
    AddTransaction(kJobUsage, "J2", "19930705", "R-12");
  }

  // Field 1 of a table's live records: invoice numbers, inventory dates.
  std::vector<std::string> Keys(int table) {
    Tables now = LiveTables();
    OpenMoveLiveTables();
    std::vector<std::string> keys;
    for (const std::string& r : now[table]) keys.push_back(TrimRight(Field(table, 1, r)));
    std::sort(keys.begin(), keys.end());
    CloseAllTables();
    return keys;
  }
};

struct RangeCase {
  const char* name;
  const char* first;
  const char* last;
  std::vector<std::string> archived_acquisitions;
  std::vector<std::string> archived_disposals;
  std::vector<std::string> archived_jobs;
  std::vector<std::string> archived_counts;  // dates
};

TEST_F(ArchiveMoveTest, MovesClosedRecordsOfTheRangeAndKeepsTheNewestCounts) {
  const RangeCase cases[] = {
      // Both dates blank: every closed record and every superseded count.
      {"no limits", "00000000", "99999999", {"A1", "A2", "A4"}, {"D1"}, {"J1"}, {"19930331"}},
      // The range ends are inclusive.
      {"first quarter", "19930115", "19930331", {"A1", "A4"}, {}, {}, {"19930331"}},
      {"from April", "19930401", "99999999", {"A2"}, {"D1"}, {}, {}},
      // A range holding only the single count of R-22 and the newest of
      // nothing of the counts moves.
      {"June", "19930601", "19930630", {"A2"}, {}, {}, {}},
      // Reversed: nothing lies in it.
      {"reversed", "19931231", "19930101", {}, {}, {}, {}},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    FreshDataDir();
    FillSmallShop();
    Tables before = LiveTables();

    MoveRunResult run = ArchiveRecords(c.first, c.last);
    EXPECT_FALSE(run.stopped);
    EXPECT_EQ(ErrorCode(), 0);
    ASSERT_EQ(run.tables.size(), 4u);
    for (const TableMoveResult& t : run.tables) EXPECT_EQ(t.end, MoveEnd::kDone);

    EXPECT_EQ(Keys(kArchivedAcquisitions), c.archived_acquisitions);
    EXPECT_EQ(Keys(kArchivedDisposals), c.archived_disposals);
    EXPECT_EQ(Keys(kArchivedJobUsage), c.archived_jobs);
    EXPECT_EQ(Keys(kArchivedInventories), c.archived_counts);
    OpenMoveLiveTables();
    Tables expected = ExpectedAfterArchive(before, c.first, c.last);
    EXPECT_EQ(LiveTables(), expected);
    ExpectAllIndexesAgree();
  }
}

TEST_F(ArchiveMoveTest, RefrigerantWithASingleCountKeepsIt) {
  AddRefrigerant("R-12");
  AddCount("19900101", "R-12");
  AddTransaction(kAcquisitions, "A1", "19891231", "R-12");
  MoveRunResult run = ArchiveRecords(kNoFirstDate, kNoLastDate);
  EXPECT_EQ(run.moved(), 1u);
  EXPECT_EQ(Keys(kPhysicalInventories), std::vector<std::string>{"19900101"});
  EXPECT_TRUE(Keys(kArchivedInventories).empty());
  EXPECT_EQ(Keys(kArchivedAcquisitions), std::vector<std::string>{"A1"});
}

TEST_F(ArchiveMoveTest, RestoreBringsARangeBackAndRemovesCopiesStillPresent) {
  FillSmallShop();
  ArchiveRecords(kNoFirstDate, kNoLastDate);
  // A1 comes back into the live table by hand (as an interrupted move
  // would leave it): restoring must not make a second copy.
  ASSERT_EQ(OpenTable(kArchivedAcquisitions), 0);
  ASSERT_EQ(OpenTable(kAcquisitions), 0);
  GoTop(kArchivedAcquisitions);
  std::string a1 = ReadCurrent(kArchivedAcquisitions);
  ASSERT_EQ(TrimRight(Field(kArchivedAcquisitions, 1, a1)), "A1");
  AppendRecord(kAcquisitions, a1);
  ASSERT_EQ(ErrorCode(), 0);
  CloseAllTables();

  MoveRunResult run = RestoreRecords("19930101", "19930131");
  EXPECT_FALSE(run.stopped);
  EXPECT_EQ(run.kept(), 0u);
  EXPECT_EQ(Keys(kArchivedAcquisitions), (std::vector<std::string>{"A2", "A4"}));
  EXPECT_EQ(Keys(kAcquisitions), (std::vector<std::string>{"A1", "A3", "A5"}));
  EXPECT_EQ(Keys(kJobUsage), (std::vector<std::string>{"J1", "J2"}));
  EXPECT_TRUE(Keys(kArchivedJobUsage).empty());
  ExpectAllIndexesAgree();
}

TEST_F(ArchiveMoveTest, RestoreKeepsAnArchivedRecordWhoseKeyANewRecordHolds) {
  FillSmallShop();
  ArchiveRecords(kNoFirstDate, kNoLastDate);
  // A new acquisition re-uses invoice A1 for R-12 with other contents.
  AddTransaction(kAcquisitions, "A1", "19940101", "R-12", "55.00");
  CloseAllTables();
  MoveRunResult run = RestoreRecords(kNoFirstDate, kNoLastDate);
  EXPECT_FALSE(run.stopped);
  EXPECT_EQ(run.kept(), 1u);
  EXPECT_EQ(Keys(kArchivedAcquisitions), std::vector<std::string>{"A1"});
  EXPECT_EQ(Keys(kAcquisitions), (std::vector<std::string>{"A1", "A2", "A3", "A4", "A5"}));
  ExpectAllIndexesAgree();
}

TEST_F(ArchiveMoveTest, DifferentArchivedRecordWithTheSameKeyEndsThatTablesRun) {
  AddRefrigerant("R-12");
  AddCount("19951231", "R-12");
  for (const char* invoice : {"A1", "A2", "A3"}) AddTransaction(kAcquisitions, invoice, "19950101", "R-12");
  AddTransaction(kDisposals, "D1", "19950101", "R-12");
  // The archive already holds a different record under A2's key.
  ASSERT_EQ(OpenTable(kArchivedAcquisitions), 0);
  Append(kArchivedAcquisitions, Rec(kArchivedAcquisitions, {{1, "A2"}, {2, "19950101"}, {3, "R-12"}, {4, "1.00"}}));
  CloseAllTables();

  MoveRunResult run = ArchiveRecords(kNoFirstDate, kNoLastDate);
  EXPECT_FALSE(run.stopped);
  ASSERT_EQ(run.tables.size(), 4u);
  EXPECT_EQ(run.tables[0].end, MoveEnd::kDuplicate);
  EXPECT_EQ(run.tables[0].moved, 1u);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Keys(kAcquisitions), (std::vector<std::string>{"A2", "A3"}));
  EXPECT_EQ(Keys(kArchivedAcquisitions), (std::vector<std::string>{"A1", "A2"}));
  EXPECT_EQ(Keys(kArchivedDisposals), std::vector<std::string>{"D1"});  // the next tables go on
  ExpectAllIndexesAgree();
}

TEST_F(ArchiveMoveTest, RecordAlreadyInTheArchiveCompletesItsMove) {
  AddRefrigerant("R-12");
  AddCount("19951231", "R-12");
  AddTransaction(kAcquisitions, "A1", "19950101", "R-12");
  AddTransaction(kAcquisitions, "A2", "19950101", "R-12");
  // A1 is in both tables, as a run killed between its two steps leaves it.
  ASSERT_EQ(OpenTable(kArchivedAcquisitions), 0);
  SetIndex(kAcquisitions, 1);
  GoTop(kAcquisitions);
  Append(kArchivedAcquisitions, ReadCurrent(kAcquisitions));
  CloseAllTables();

  MoveRunResult run = ArchiveRecords(kNoFirstDate, kNoLastDate);
  EXPECT_EQ(run.tables[0].end, MoveEnd::kDone);
  EXPECT_EQ(run.tables[0].moved, 2u);
  EXPECT_TRUE(Keys(kAcquisitions).empty());
  EXPECT_EQ(Keys(kArchivedAcquisitions), (std::vector<std::string>{"A1", "A2"}));
  ExpectAllIndexesAgree();
}

struct BadFileCase {
  const char* name;
  bool restore;
  int table;       // whose file is spoilt
  bool read_only;  // else damaged
  MoveEnd end;
  std::size_t tables_done;  // tables before the failing one
};

// What a run in a child process reported.
struct ChildRun {
  int stopped = -1, tables = -1, end = -1, code = -1, error_cell = -1;
};

// Runs the move in a child process, as an unprivileged user when the tests
// run as the super-user (who may write to read-only files).
ChildRun RunAsUser(bool restore) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    MoveRunResult run = restore ? RestoreRecords(kNoFirstDate, kNoLastDate) : ArchiveRecords(kNoFirstDate, kNoLastDate);
    ChildRun r{run.stopped, int(run.tables.size()), run.tables.empty() ? -1 : int(run.tables.back().end),
               run.tables.empty() ? -1 : run.tables.back().code, ErrorCode()};
    ::_exit(::write(fds[1], &r, sizeof r) == sizeof r ? 0 : 101);
  }
  ::close(fds[1]);
  ChildRun r;
  if (::read(fds[0], &r, sizeof r) != sizeof r) r = {};
  ::close(fds[0]);
  EXPECT_TRUE(test::WaitForChild(child)) << "the move did not end";
  return r;
}

TEST_F(ArchiveMoveTest, UnusableFilesStopTheRunAndLoseNothing) {
  const BadFileCase cases[] = {
      {"archive of disposals read-only", false, kArchivedDisposals, true, MoveEnd::kOpenArchive, 1},
      {"archive of disposals damaged", false, kArchivedDisposals, false, MoveEnd::kOpenArchive, 1},
      {"job usage read-only", false, kJobUsage, true, MoveEnd::kOpenData, 2},
      {"restore into read-only disposals", true, kDisposals, true, MoveEnd::kOpenData, 1},
      {"restore from damaged job archive", true, kArchivedJobUsage, false, MoveEnd::kOpenArchive, 2},
  };
  for (const BadFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    FreshDataDir();
    FillSmallShop();
    if (c.restore) ArchiveRecords(kNoFirstDate, kNoLastDate);
    OpenMoveLiveTables();
    CloseAllTables();
    Tables before = LiveTables();
    // Everything writable by the child's user but the spoilt file.
    ::chmod(data_dir_.c_str(), 0777);
    for (const auto& entry : std::filesystem::directory_iterator(data_dir_)) ::chmod(entry.path().c_str(), 0666);
    const std::string file = TableFileName(c.table);
    if (c.read_only) {
      ::chmod(file.c_str(), 0444);
    } else {
      std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a table";
    }

    ChildRun run = RunAsUser(c.restore);
    EXPECT_EQ(run.stopped, 1);
    EXPECT_EQ(run.tables, int(c.tables_done + 1));
    EXPECT_EQ(run.end, int(c.end));
    EXPECT_NE(run.code, 0);
    EXPECT_EQ(run.error_cell, run.code);
    ::chmod(file.c_str(), 0644);
    if (!c.read_only) continue;
    // Every record is in one place or the other.
    Tables after = LiveTables();
    for (const ArchivePair& pair : kArchivePairs) {
      std::vector<std::string> all = after[pair.data_table], was = before[pair.data_table];
      all.insert(all.end(), after[pair.archive_table].begin(), after[pair.archive_table].end());
      was.insert(was.end(), before[pair.archive_table].begin(), before[pair.archive_table].end());
      std::sort(all.begin(), all.end());
      std::sort(was.begin(), was.end());
      EXPECT_EQ(all, was) << pair.data_table;
    }
  }
}

TEST_F(ArchiveMoveTest, RoundTripOverRandomDataGivesBackTheLiveTables) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    FreshDataDir();
    std::mt19937 rng(seed);
    SetMoveBatchSize(8 + rng() % 57);  // several batches a table
    FillRandom(rng, 6, 3, 600);
    Tables before = LiveTables();
    std::string first = "199" + std::to_string(rng() % 5) + "0101";
    std::string last = "199" + std::to_string(5 + rng() % 5) + "1231";

    MoveRunResult archived = ArchiveRecords(first, last);
    EXPECT_FALSE(archived.stopped);
    OpenMoveLiveTables();
    Tables expected = ExpectedAfterArchive(before, first, last);
    Tables after_archive = LiveTables();
    EXPECT_EQ(after_archive, expected);
    EXPECT_GT(archived.moved(), 50u);
    ExpectAllIndexesAgree();

    MoveRunResult restored = RestoreRecords(first, last);
    EXPECT_FALSE(restored.stopped);
    EXPECT_EQ(restored.moved(), archived.moved());
    EXPECT_EQ(LiveTables(), before);  // levels included: the refrigerant table is unchanged
    ExpectAllIndexesAgree();
  }
  SetMoveBatchSize(4096);
}

}  // namespace
}  // namespace kelvo
