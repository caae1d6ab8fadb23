// A save unit spanning two tables (an acquisition appended, its
// refrigerant's level moved) stopped at every write it makes, as a crash
// would stop it, or killed for real: after the next start's recovery both
// tables hold either everything from before the save or everything after
// it, never half, and every index agrees with its table.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/error_cell.h"
#include "datastore/data_recovery.h"
#include "datastore/db/file_io.h"
#include "store_fixture.h"
#include "support/fault_plan.h"

namespace kelvo::test {
namespace {

constexpr int kLevelField = 10;  // the refrigerant's level
constexpr int kAmountField = 4;  // the acquisition's amount

using test::Fault;
using test::FaultPlan;

class SaveJournal : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_EQ(OpenTable(kRefrigerants), 0);
    ASSERT_EQ(OpenTable(kAcquisitions), 0);
    for (const char* type : {"R-12", "R-22", "R-502"}) {
      AppendRecord(kRefrigerants,
                   Rec(kRefrigerants, {{1, type}, {kLevelField, Number(kRefrigerants, kLevelField, 100)}}));
      ASSERT_EQ(ErrorCode(), 0);
    }
    for (int n = 0; n < 40; ++n) {
      ASSERT_EQ(SaveAcquisition(n, n % 3 == 0 ? "R-12" : "R-22", 1 + n % 7), 0) << n;
    }
    CloseAllTables();
    RecoverDataFiles();  // this run's marker: the next "start" checks every table
  }
  void TearDown() override {
    db::SetFileAccess(nullptr);
    StoreTest::TearDown();
  }

  // A number right-aligned in the field's width.
  static std::string Number(int table, int field, long value) {
    std::string name, type;
    int width = 0, decimals = 0;
    DbFieldInfo(TableHandle(table), field, name, type, width, decimals);
    std::string text = std::to_string(value);
    return std::string(std::size_t(width) - text.size(), ' ') + text;
  }

  // The save under test: the acquisition appended, then its refrigerant's
  // level raised by the amount, as one unit.
  static int SaveAcquisition(int invoice, const std::string& type, long amount) {
    SaveUnit unit;
    AppendRecord(kAcquisitions, Rec(kAcquisitions, {{1, "INV" + std::to_string(invoice)},
                                                    {2, type},
                                                    {3, "19930115"},
                                                    {kAmountField, Number(kAcquisitions, kAmountField, amount)}}));
    if (IsError()) return ErrorCode();
    SetIndex(kRefrigerants, 1);
    SeekRecord(kRefrigerants, RecordWithField(kRefrigerants, 1, type));
    std::string refrigerant = ReadCurrent(kRefrigerants);
    if (IsError()) return ErrorCode();
    long level = std::stol(Field(kRefrigerants, kLevelField, refrigerant));
    std::string moved = Number(kRefrigerants, kLevelField, level + amount);
    DbPutField(TableHandle(kRefrigerants), kLevelField, {}, moved, refrigerant);
    UpdateRecord(kRefrigerants, refrigerant);
    return unit.Finish();
  }

  // Both tables' records as the independent reader sees them.
  static std::vector<std::string> Books() {
    std::vector<std::string> books;
    for (int table : {kRefrigerants, kAcquisitions}) {
      RefTable t = ReadReferenceTable(TableFileName(table));
      EXPECT_EQ(t.error, "") << TableFileName(table);
      books.push_back(TableFileName(table));
      books.insert(books.end(), t.records.begin(), t.records.end());
    }
    return books;
  }

  // Puts the data files back as a snapshot holds them.
  void Restore(const std::vector<std::pair<std::string, std::string>>& files) {
    if (std::none_of(files.begin(), files.end(), [](const auto& f) { return f.first == kJournalFileName; }))
      std::filesystem::remove(data_dir_ / kJournalFileName);
    for (const auto& [name, bytes] : files) std::ofstream(data_dir_ / name, std::ios::binary) << bytes;
  }

  // The next start: the journal played back, the tables checked.
  static std::vector<std::string> NextStart() {
    InitCatalogue();
    return RecoverDataFiles();
  }

  // A crash right after a save's first data write: its journal is complete
  // (the journal's first entries, then the acquisition itself, are kept).
  static void CutSaveAfterItsFirstDataWrite(int invoice, const std::string& type, long amount) {
    InitCatalogue();
    ASSERT_EQ(OpenTable(kRefrigerants), 0);
    ASSERT_EQ(OpenTable(kAcquisitions), 0);
    FaultPlan seam(Fault::Crash(4));
    SaveAcquisition(invoice, type, amount);
    CloseAllTables();
  }

  // The tables and indexes of a snapshot, every byte.
  static std::vector<std::pair<std::string, std::string>> DataFiles(
      const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::pair<std::string, std::string>> data;
    for (const auto& f : files) {
      const std::string ext = f.first.size() > 4 ? f.first.substr(f.first.size() - 4) : "";
      if (ext == ".DBF" || ext == ".NDX") data.push_back(f);
    }
    return data;
  }

  static bool Mentions(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
};

TEST_F(SaveJournal, CrashAtEveryWriteOfASaveLeavesTheWholeOldOrTheWholeNewBooks) {
  const auto pristine = Snapshot();
  const std::vector<std::string> before = Books();
  // The save once without a crash: the new books and its number of changes.
  int changes = 0;
  {
    FaultPlan seam;
    InitCatalogue();
    ASSERT_EQ(OpenTable(kRefrigerants), 0);
    ASSERT_EQ(OpenTable(kAcquisitions), 0);
    seam.Arm(Fault::Crash(0));
    ASSERT_EQ(SaveAcquisition(900, "R-22", 5), 0);
    changes = seam.counted;
    CloseAllTables();
  }
  EXPECT_FALSE(std::filesystem::exists(kJournalFileName));
  const std::vector<std::string> after = Books();
  ASSERT_NE(after, before);
  ASSERT_GT(changes, 4);

  int old_books = 0, new_books = 0, undone = 0;
  for (bool torn : {false, true}) {
    for (int at = 1; at <= changes; ++at) {
      SCOPED_TRACE((torn ? "torn change " : "change ") + std::to_string(at) + " of " + std::to_string(changes));
      Restore(pristine);
      InitCatalogue();
      ASSERT_EQ(OpenTable(kRefrigerants), 0);
      ASSERT_EQ(OpenTable(kAcquisitions), 0);
      {
        FaultPlan seam(Fault::Crash(at, torn));
        SaveAcquisition(900, "R-22", 5);
        CloseAllTables();
      }

      const std::vector<std::string> lines = NextStart();
      undone += Mentions(lines, "that save was undone") ? 1 : 0;
      EXPECT_FALSE(Mentions(lines, "could not be undone"));
      EXPECT_FALSE(std::filesystem::exists(kJournalFileName));
      const std::vector<std::string> books = Books();
      if (books == before) {
        ++old_books;
        // Put back byte for byte, length included: no undone record or
        // second end mark left past the end.
        EXPECT_EQ(DataFiles(Snapshot()), DataFiles(pristine));
      } else if (books == after) {
        ++new_books;
      } else
        ADD_FAILURE() << "half a save is on file";
      ExpectIndexesAgree(kRefrigerants);
      ExpectIndexesAgree(kAcquisitions);
    }
  }
  // A crash before the journal is durable leaves the old books untouched;
  // one after the commit point (the journal emptied) the new ones; in
  // between the save is undone.
  EXPECT_GT(old_books, 0);
  EXPECT_GT(new_books, 0);
  EXPECT_GT(undone, 0);
}

TEST_F(SaveJournal, JournalWithATornOrDamagedTailPutsBackWhatItsWholeEntriesHold) {
  const std::vector<std::string> before = Books();
  CutSaveAfterItsFirstDataWrite(901, "R-12", 9);
  ASSERT_TRUE(std::filesystem::exists(kJournalFileName));
  const std::string journal = Slurp(kJournalFileName);
  const std::vector<std::pair<std::string, std::string>> tails = {
      {"garbage", journal + std::string(37, '\x5A')},
      {"a torn entry", journal + journal.substr(16, 20)},
      {"zeros", journal + std::string(512, '\0')},
  };
  const auto damaged = Snapshot();
  for (const auto& [what, bytes] : tails) {
    SCOPED_TRACE(what);
    Restore(damaged);
    std::ofstream(kJournalFileName, std::ios::binary | std::ios::trunc) << bytes;
    const std::vector<std::string> lines = NextStart();
    EXPECT_TRUE(Mentions(lines, "that save was undone"));
    EXPECT_EQ(Books(), before);
    EXPECT_FALSE(std::filesystem::exists(kJournalFileName));
    ExpectIndexesAgree(kRefrigerants);
    ExpectIndexesAgree(kAcquisitions);
  }
  // A journal cut inside its head or first entry holds nothing to undo.
  Restore(damaged);
  std::filesystem::resize_file(kJournalFileName, 10);
  EXPECT_FALSE(Mentions(NextStart(), "undone"));
  EXPECT_FALSE(std::filesystem::exists(kJournalFileName));
}

TEST_F(SaveJournal, PlaybackThatFailsKeepsTheJournalAndRefusesSavesUntilAStartUndoesIt) {
  const std::vector<std::string> before = Books();
  CutSaveAfterItsFirstDataWrite(902, "R-22", 3);
  ASSERT_TRUE(std::filesystem::exists(kJournalFileName));
  const std::string journal = Slurp(kJournalFileName);

  // The start cannot write the old bytes back: it says so and keeps the
  // journal whole for the next start.
  std::vector<std::string> lines;
  {
    Fault every_write = Fault::FailingWrite(1);
    every_write.from_then_on = true;
    FaultPlan failing(every_write);
    lines = NextStart();
  }
  EXPECT_TRUE(Mentions(lines, "could not be undone")) << (lines.empty() ? "" : lines.front());
  ASSERT_TRUE(std::filesystem::exists(kJournalFileName));
  EXPECT_EQ(Slurp(kJournalFileName), journal);

  // A save meanwhile is refused and changes nothing, the journal included.
  SetError(0);
  InitCatalogue();
  ASSERT_EQ(OpenTable(kRefrigerants), 0);
  ASSERT_EQ(OpenTable(kAcquisitions), 0);
  EXPECT_NE(SaveAcquisition(903, "R-12", 4), 0);
  CloseAllTables();
  SetError(0);
  EXPECT_EQ(Slurp(kJournalFileName), journal);

  // The next start that can write undoes the cut save: the old books.
  const std::vector<std::string> later = NextStart();
  EXPECT_TRUE(Mentions(later, "that save was undone"));
  EXPECT_FALSE(std::filesystem::exists(kJournalFileName));
  EXPECT_EQ(Books(), before);
  ExpectIndexesAgree(kRefrigerants);
  ExpectIndexesAgree(kAcquisitions);
}

TEST_F(SaveJournal, KilledSavesNeverLeaveALevelApartFromItsTransactions) {
  // Each save appends an amount for R-22 and raises its level by as much:
  // after every kill and the next start the level is 100 plus the sum of
  // R-22's amounts on file, every acknowledged save is there, and at most
  // the one in flight besides.
  auto level_and_sum = [this](long& level, long& sum, std::size_t& count) {
    RefTable r = ReadReferenceTable(TableFileName(kRefrigerants));
    RefTable a = ReadReferenceTable(TableFileName(kAcquisitions));
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(a.error, "");
    InitCatalogue();
    ASSERT_EQ(OpenTable(kRefrigerants), 0);
    ASSERT_EQ(OpenTable(kAcquisitions), 0);
    level = std::stol(Field(kRefrigerants, kLevelField, r.records[1]));
    sum = 0;
    for (const std::string& rec : a.records)
      if (TrimRight(Field(kAcquisitions, 2, rec)) == "R-22") sum += std::stol(Field(kAcquisitions, kAmountField, rec));
    count = a.records.size();
    CloseAllTables();
  };
  long level = 0, sum = 0;
  std::size_t count = 0;
  level_and_sum(level, sum, count);
  const long offset = level - sum;
  std::mt19937 rng(10);
  int undone = 0, invoice = 1000;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      InitCatalogue();
      if (OpenTable(kRefrigerants) != 0 || OpenTable(kAcquisitions) != 0) ::_exit(2);
      for (int n = invoice;; ++n) {
        if (SaveAcquisition(n, "R-22", 1 + n % 9) != 0) ::_exit(3);
        char ack = 'A';
        if (::write(fds[1], &ack, 1) != 1) ::_exit(4);
      }
    }
    ::close(fds[1]);
    ::usleep(useconds_t(2000 + rng() % 20000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    std::size_t acknowledged = 0;
    char ack[256];
    for (ssize_t n; (n = ::read(fds[0], ack, sizeof ack)) > 0;) acknowledged += std::size_t(n);
    ::close(fds[0]);

    const std::vector<std::string> lines = NextStart();
    undone += Mentions(lines, "that save was undone") ? 1 : 0;
    ASSERT_FALSE(std::filesystem::exists(kJournalFileName));
    std::size_t before = count;
    level_and_sum(level, sum, count);
    ASSERT_EQ(level, offset + sum) << "the level does not match the transactions on file";
    ASSERT_GE(count, before + acknowledged);
    ASSERT_LE(count, before + acknowledged + 1);
    invoice += int(count - before) + 1;
    ExpectIndexesAgree(kRefrigerants);
    ExpectIndexesAgree(kAcquisitions);
    if (HasFailure()) break;
  }
  RecordProperty("undone", undone);
}

}  // namespace
}  // namespace kelvo::test
