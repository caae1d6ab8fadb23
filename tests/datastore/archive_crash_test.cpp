// An archive or restore run that is killed at a random moment, or that
// meets a full disk, leaves every record in its live table, its archive
// table or both; the next start (its recovery of the data files) checks the
// indexes and runs the cut move to its end, so that every record is in
// exactly one table.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "archive_fixture.h"
#include "datastore/data_recovery.h"
#include "datastore/reindex.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using Tables = test::TableRecords;

class ArchiveCrashTest : public test::ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    std::mt19937 rng(7);
    FillRandom(rng, 5, 3, 1200);
    ArchiveRecords(kNoFirstDate, kNoLastDate);  // creates the archive tables
    RestoreRecords(kNoFirstDate, kNoLastDate);
    before_ = LiveTables();
    OpenMoveLiveTables();
    expected_ = ExpectedAfterArchive(before_, kNoFirstDate, kNoLastDate);
    CloseAllTables();
    pristine_ = data_dir_ / "pristine";
    fs::create_directory(pristine_);
    for (const auto& entry : fs::directory_iterator(data_dir_))
      if (entry.is_regular_file()) fs::copy_file(entry.path(), pristine_ / entry.path().filename());
  }

  void BackToPristine() {
    for (const auto& entry : fs::directory_iterator(pristine_))
      fs::copy_file(entry.path(), data_dir_ / entry.path().filename(), fs::copy_options::overwrite_existing);
    InitCatalogue();
  }

  // Runs the archive in a child process; `prepare` runs in the child
  // first. Kills it after `kill_after` unless that is zero. Returns the
  // wait status.
  template <typename Prepare>
  int RunChild(std::size_t batch, std::chrono::microseconds kill_after, Prepare prepare, bool restore = false) {
    pid_t child = ::fork();
    if (child == 0) {
      prepare();
      SetMoveBatchSize(batch);
      InitCatalogue();
      MoveRunResult run =
          restore ? RestoreRecords(kNoFirstDate, kNoLastDate) : ArchiveRecords(kNoFirstDate, kNoLastDate);
      ::_exit(run.stopped ? 1 : 0);
    }
    if (kill_after.count() > 0) {
      std::this_thread::sleep_for(kill_after);
      ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
  }

  // Every record of each live table and its archive is in one or the
  // other (or both), and no other record has appeared.
  void ExpectNothingLost() {
    Tables now = LiveTables();
    for (const ArchivePair& pair : kArchivePairs) {
      std::set<std::string> was(before_[pair.data_table].begin(), before_[pair.data_table].end());
      std::set<std::string> found(now[pair.data_table].begin(), now[pair.data_table].end());
      found.insert(now[pair.archive_table].begin(), now[pair.archive_table].end());
      EXPECT_EQ(found, was) << "table " << pair.data_table;
    }
    EXPECT_EQ(now[kRefrigerants], before_[kRefrigerants]);
  }

  // The next start after an unclean end (the run marker left): its
  // recovery leaves every record in exactly one table, the move either
  // finished (its marker was durable, so records may have moved) or not
  // begun; then a complete run gives the expected tables.
  void ExpectNextStartFinishes(const Tables& from, const Tables& to, bool restore) {
    CloseAllTables();
    const bool cut = fs::exists(kMoveMarkerFileName);
    { std::ofstream run(kRunMarkerFileName); }
    InitCatalogue();
    std::vector<std::string> lines = RecoverDataFiles();
    EXPECT_FALSE(fs::exists(kMoveMarkerFileName));
    Tables now = LiveTables();
    std::string said_text;
    for (const std::string& line : lines) said_text += line + "\n";
    SCOPED_TRACE(said_text);
    if (cut) {
      EXPECT_TRUE(now == to);
      bool said = false;
      for (const std::string& line : lines) said = said || line.find("has been finished") != std::string::npos;
      EXPECT_TRUE(said);
    } else {
      EXPECT_TRUE(now == from || now == to);
      ExpectNothingLost();
    }
    ExpectAllIndexesAgree();
    InitCatalogue();
    MoveRunResult run = restore ? RestoreRecords(kNoFirstDate, kNoLastDate) : ArchiveRecords(kNoFirstDate, kNoLastDate);
    EXPECT_FALSE(run.stopped);
    EXPECT_EQ(LiveTables(), to);
  }

  Tables before_, expected_;
  fs::path pristine_;
};

TEST_F(ArchiveCrashTest, KilledAtRandomMomentsLosesNoRecord) {
  // How long an undisturbed run takes, to spread the kills over it.
  auto start = std::chrono::steady_clock::now();
  int status = RunChild(16, {}, [] {});
  auto full_run = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(LiveTables(), expected_);

  // Rounds until eight runs were killed in the middle: a run may finish
  // before its kill on a machine that got faster meanwhile (a load that
  // went), and the kills are then spread over the quicker run's time.
  std::mt19937 rng(11);
  constexpr int kEnoughToJudge = 8;
  int killed = 0;
  for (int round = 0; round < 200 && killed < kEnoughToJudge; ++round) {
    auto delay = std::chrono::microseconds(1 + rng() % std::uint64_t(full_run.count() * 4 / 5 + 1));
    std::size_t batch = 1 + rng() % 64;
    SCOPED_TRACE("round " + std::to_string(round) + ", batch " + std::to_string(batch) + ", killed after " +
                 std::to_string(delay.count()) + " us");
    BackToPristine();
    const bool restore = round % 2 == 1;
    if (restore) {
      ASSERT_FALSE(ArchiveRecords(kNoFirstDate, kNoLastDate).stopped);
      ASSERT_EQ(LiveTables(), expected_);
    }
    const auto run_start = std::chrono::steady_clock::now();
    status = RunChild(
        batch, delay, [] {}, restore);
    if (WIFSIGNALED(status))
      ++killed;
    else
      full_run =
          std::min(full_run,
                   std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - run_start));
    ExpectNothingLost();
    if (restore)
      ExpectNextStartFinishes(expected_, before_, true);
    else
      ExpectNextStartFinishes(before_, expected_, false);
    if (HasFailure()) break;
  }
  if (!HasFailure()) {
    EXPECT_EQ(killed, kEnoughToJudge) << "too little work to judge: only " << killed << " runs killed in the middle";
  }
}

TEST_F(ArchiveCrashTest, FullDiskStopsTheRunAndLosesNoRecord) {
  std::uintmax_t largest = 0;
  for (const auto& entry : fs::directory_iterator(data_dir_))
    if (entry.is_regular_file()) largest = std::max(largest, entry.file_size());
  std::mt19937 rng(5);
  int stopped = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    BackToPristine();
    // Writes past the limit fail as on a full disk.
    rlim_t limit = 4096 + rng() % largest;
    int status = RunChild(1 + rng() % 64, {}, [limit] {
      ::signal(SIGXFSZ, SIG_IGN);
      struct rlimit r {};
      ::getrlimit(RLIMIT_FSIZE, &r);
      r.rlim_cur = limit;
      ::setrlimit(RLIMIT_FSIZE, &r);
    });
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 1) ++stopped;
    ExpectNothingLost();
    ExpectNextStartFinishes(before_, expected_, false);
    if (HasFailure()) break;
  }
  EXPECT_GT(stopped, 2);
}

}  // namespace
}  // namespace kelvo
