// A save unit spanning two tables (an acquisition appended, its
// refrigerant's level moved) through the save log: stopped at every change
// it makes, as a crash or power cut would stop it, or killed for real,
// after the next start's recovery both tables hold either everything from
// before the save or everything after it, never half, and every index
// agrees with its table. A save costs one sync.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "core/error_cell.h"
#include "datastore/data_recovery.h"
#include "books_fixture.h"
#include "datastore/db/crc32.h"
#include "datastore/db/file_io.h"
#include "support/fault_plan.h"

namespace kelvo::test {
namespace {

using test::Fault;
using test::FaultPlan;

class SaveLog : public BooksTest {
 protected:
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
    for (const char* name : {kSaveLogFileName, kJournalFileName})
      if (std::none_of(files.begin(), files.end(), [name](const auto& f) { return f.first == name; }))
        std::filesystem::remove(data_dir_ / name);
    for (const auto& [name, bytes] : files) std::ofstream(data_dir_ / name, std::ios::binary) << bytes;
  }

  // An emptied log keeps its length (the next saves write over it) but
  // has no head.
  static bool LogHoldsSaves() {
    std::ifstream in(std::string(kSaveLogFileName), std::ios::binary);
    char head[8] = {};
    return in.read(head, sizeof head) && std::string_view(head, sizeof head) == "KELVOLOG";
  }

  // A crash right after a save's commit point: the log holds the whole
  // save, the tables none of it.
  static void CutSaveAfterItsCommitPoint(int invoice, const std::string& type, long amount) {
    InitCatalogue();
    ASSERT_EQ(OpenTable(kRefrigerants), 0);
    ASSERT_EQ(OpenTable(kAcquisitions), 0);
    FaultPlan seam(Fault::Crash(2));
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

};

TEST_F(SaveLog, CrashAtEveryChangeOfASaveLeavesTheWholeOldOrTheWholeNewBooks) {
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
  EXPECT_FALSE(LogHoldsSaves());
  const std::vector<std::string> after = Books();
  ASSERT_NE(after, before);
  ASSERT_GT(changes, 2);

  int old_books = 0, new_books = 0, replayed = 0;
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
      replayed += Mentions(lines, "written from the save log") ? 1 : 0;
      EXPECT_FALSE(Mentions(lines, "could not be written"));
      EXPECT_FALSE(LogHoldsSaves());
      const std::vector<std::string> books = Books();
      if (books == before) {
        ++old_books;
        // Nothing reaches a table before the commit point: every byte as
        // it was, length included.
        EXPECT_EQ(DataFiles(Snapshot()), DataFiles(pristine));
      } else if (books == after) {
        ++new_books;
      } else
        ADD_FAILURE() << "half a save is on file";
      ExpectIndexesAgree(kRefrigerants);
      ExpectIndexesAgree(kAcquisitions);
    }
  }
  // A crash before the log is durable leaves the old books untouched; one
  // after it leaves the new ones, written from the log at the next start
  // when the tables had not all of them yet.
  EXPECT_GT(old_books, 0);
  EXPECT_GT(new_books, 0);
  EXPECT_GT(replayed, 0);
}

TEST_F(SaveLog, ASaveCostsOneSync) {
  InitCatalogue();
  ASSERT_EQ(OpenTable(kRefrigerants), 0);
  ASSERT_EQ(OpenTable(kAcquisitions), 0);
  ASSERT_EQ(SaveAcquisition(800, "R-12", 1), 0);  // the log is made (and its name synced) once
  FaultPlan seam;
  for (int n = 801; n < 806; ++n) {
    seam.Arm(Fault{});
    ASSERT_EQ(SaveAcquisition(n, "R-22", 2), 0);
    EXPECT_EQ(seam.syncs, 1) << n;
  }
  // Closing the files is the checkpoint: the tables synced, the log emptied.
  seam.Arm(Fault{});
  CloseAllTables();
  EXPECT_GT(seam.syncs, 1);
  EXPECT_FALSE(LogHoldsSaves());
}

// An emptied log keeps its length and the next saves write over it: what
// it held before never counts again, even where the tables changed since
// outside the log.
TEST_F(SaveLog, AnEmptiedLogIsWrittenOverAndItsOldSavesNeverCountAgain) {
  InitCatalogue();
  ASSERT_EQ(OpenTable(kRefrigerants), 0);
  ASSERT_EQ(OpenTable(kAcquisitions), 0);
  for (int n = 820; n < 825; ++n) ASSERT_EQ(SaveAcquisition(n, "R-22", 2), 0);
  CloseAllTables();  // the checkpoint
  ASSERT_FALSE(LogHoldsSaves());
  const auto length = std::filesystem::file_size(kSaveLogFileName);
  ASSERT_GT(length, 0u);

  long level = 0, sum = 0;
  std::size_t count = 0;
  LevelAndSum(level, sum, count);
  InitCatalogue();
  ASSERT_EQ(OpenTable(kRefrigerants), 0);
  ASSERT_EQ(MoveLevel("R-22", 1000), 0);  // a change outside the log
  CloseAllTables();
  CutSaveAfterItsCommitPoint(830, "R-12", 4);
  EXPECT_EQ(std::filesystem::file_size(kSaveLogFileName), length);  // written over, not grown

  EXPECT_TRUE(Mentions(NextStart(), "1 save was written from the save log"));
  long level_after = 0, sum_after = 0;
  std::size_t count_after = 0;
  LevelAndSum(level_after, sum_after, count_after);
  EXPECT_EQ(level_after, level + 1000);
  EXPECT_EQ(sum_after, sum);
  EXPECT_EQ(count_after, count + 1);
  ExpectIndexesAgree(kRefrigerants);
  ExpectIndexesAgree(kAcquisitions);
}

TEST_F(SaveLog, AQuietSpellAfterASaveIsTheCheckpoint) {
  InitCatalogue();
  ASSERT_EQ(OpenTable(kRefrigerants), 0);
  ASSERT_EQ(OpenTable(kAcquisitions), 0);
  ASSERT_EQ(SaveAcquisition(810, "R-12", 1), 0);
  EXPECT_TRUE(LogHoldsSaves());
  DbCheckpointWhenIdle(60000);  // not quiet long enough yet
  EXPECT_TRUE(LogHoldsSaves());
  FaultPlan seam;
  DbCheckpointWhenIdle(0);
  EXPECT_FALSE(LogHoldsSaves());
  EXPECT_GE(seam.syncs, 3);  // the two tables' files, then the log
  // The tables hold the save on their own now.
  std::filesystem::remove(kSaveLogFileName);
  const std::vector<std::string> books = Books();
  EXPECT_NE(std::find_if(books.begin(), books.end(),
                         [](const std::string& r) { return r.find("INV810") != std::string::npos; }),
            books.end());
}

TEST_F(SaveLog, ALogWithATornOrDamagedTailReplaysItsWholeSavesOnly) {
  const std::vector<std::string> before = Books();
  const auto pristine = Snapshot();
  CutSaveAfterItsCommitPoint(901, "R-12", 9);
  ASSERT_TRUE(LogHoldsSaves());
  EXPECT_EQ(Books(), before);
  const std::string log = Slurp(kSaveLogFileName);
  const auto cut = Snapshot();
  NextStart();
  const std::vector<std::string> after = Books();
  ASSERT_NE(after, before);
  const std::vector<std::pair<std::string, std::string>> tails = {
      {"garbage", log + std::string(37, '\x5A')},
      {"a torn copy of an entry", log + log.substr(16, 20)},
      {"zeros", log + std::string(512, '\0')},
  };
  for (const auto& [what, bytes] : tails) {
    SCOPED_TRACE(what);
    Restore(cut);
    std::ofstream(kSaveLogFileName, std::ios::binary | std::ios::trunc) << bytes;
    const std::vector<std::string> lines = NextStart();
    EXPECT_TRUE(Mentions(lines, "1 save was written from the save log"));
    EXPECT_EQ(Books(), after);
    EXPECT_FALSE(LogHoldsSaves());
    ExpectIndexesAgree(kRefrigerants);
    ExpectIndexesAgree(kAcquisitions);
  }
  // A log cut anywhere before its commit record, or with a changed byte,
  // holds no save: the old books stay.
  for (std::size_t length : {std::size_t(10), log.size() / 2, log.size() - 1}) {
    SCOPED_TRACE("cut to " + std::to_string(length));
    Restore(cut);
    std::filesystem::resize_file(kSaveLogFileName, length);
    EXPECT_FALSE(Mentions(NextStart(), "written from the save log"));
    EXPECT_EQ(DataFiles(Snapshot()), DataFiles(pristine));
  }
  Restore(cut);
  std::string flipped = log;
  flipped[log.size() / 3] = char(flipped[log.size() / 3] ^ 0x40);
  std::ofstream(kSaveLogFileName, std::ios::binary | std::ios::trunc) << flipped;
  EXPECT_FALSE(Mentions(NextStart(), "written from the save log"));
  EXPECT_EQ(Books(), before);
}

TEST_F(SaveLog, ReplayThatFailsKeepsTheLogAndRefusesSavesUntilAStartWritesIt) {
  CutSaveAfterItsCommitPoint(902, "R-22", 3);
  ASSERT_TRUE(LogHoldsSaves());
  const std::string log = Slurp(kSaveLogFileName);

  // The start cannot write to the tables: it says so and keeps the log
  // whole for the next start.
  std::vector<std::string> lines;
  {
    Fault every_write = Fault::FailingWrite(1);
    every_write.from_then_on = true;
    FaultPlan failing(every_write);
    lines = NextStart();
  }
  EXPECT_TRUE(Mentions(lines, "Saves kept in KELVO.LOG could not be written to "))
      << (lines.empty() ? "" : lines.front());
  EXPECT_NE(SavesLeftInLog(), 0);
  EXPECT_EQ(Slurp(kSaveLogFileName), log);

  // A save meanwhile is refused and changes nothing, the log included.
  SetError(0);
  InitCatalogue();
  ASSERT_EQ(OpenTable(kRefrigerants), 0);
  ASSERT_EQ(OpenTable(kAcquisitions), 0);
  EXPECT_NE(SaveAcquisition(903, "R-12", 4), 0);
  CloseAllTables();
  SetError(0);
  EXPECT_EQ(Slurp(kSaveLogFileName), log);

  // The next start that can write puts the committed save in the tables.
  const std::vector<std::string> later = NextStart();
  EXPECT_TRUE(Mentions(later, "1 save was written from the save log"));
  EXPECT_FALSE(LogHoldsSaves());
  const std::vector<std::string> books = Books();
  EXPECT_NE(std::find_if(books.begin(), books.end(),
                         [](const std::string& r) { return r.find("INV902") != std::string::npos; }),
            books.end());
  ExpectIndexesAgree(kRefrigerants);
  ExpectIndexesAgree(kAcquisitions);
}

// A write in place that fails after the commit point: the save stands (it
// is in the log), this run reads it, writes nothing more, and the next
// start puts it in the tables.
TEST_F(SaveLog, AFailedWriteAfterTheCommitPointKeepsTheSaveForTheNextStart) {
  InitCatalogue();
  ASSERT_EQ(OpenTable(kRefrigerants), 0);
  ASSERT_EQ(OpenTable(kAcquisitions), 0);
  ASSERT_EQ(SaveAcquisition(700, "R-22", 1), 0);
  const std::vector<std::string> before = Books();
  {
    Fault in_place = Fault::FailingWrite(2);  // the log's write goes through
    in_place.from_then_on = true;
    FaultPlan failing(in_place);
    EXPECT_EQ(SaveAcquisition(701, "R-502", 7), 0);
  }
  EXPECT_EQ(Books(), before);  // not in the tables yet
  SetIndex(kRefrigerants, 1);
  SeekRecord(kRefrigerants, RecordWithField(kRefrigerants, 1, "R-502"));
  EXPECT_EQ(std::stol(Field(kRefrigerants, kLevelField, ReadCurrent(kRefrigerants))), 107);
  EXPECT_NE(SaveAcquisition(702, "R-12", 1), 0);
  SetError(0);
  CloseAllTables();
  SetError(0);
  EXPECT_TRUE(LogHoldsSaves());
  EXPECT_TRUE(Mentions(NextStart(), "saves were written from the save log"));
  const std::vector<std::string> books = Books();
  EXPECT_EQ(std::count_if(books.begin(), books.end(),
                          [](const std::string& r) { return r.find("INV701") != std::string::npos; }),
            1);
  EXPECT_EQ(std::count_if(books.begin(), books.end(),
                          [](const std::string& r) { return r.find("INV702") != std::string::npos; }),
            0);
  ExpectIndexesAgree(kRefrigerants);
  ExpectIndexesAgree(kAcquisitions);
}

// A journal an older version left after a cut save: every region it kept
// is put back and each file cut to its size.
TEST_F(SaveLog, AJournalLeftByAnOlderVersionIsPlayedBack) {
  const std::vector<std::string> before = Books();
  const std::string table = TableFileName(kAcquisitions);
  const std::string original = Slurp(table);
  // The cut save had appended half a record and counted it.
  std::string damaged = original;
  damaged.insert(damaged.size() - 1, std::string(30, 'Z'));
  damaged[4] = char(damaged[4] + 1);
  std::ofstream(table, std::ios::binary | std::ios::trunc) << damaged;
  auto put32 = [](std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
  };
  const std::uint32_t salt = 0x1234567;
  std::string journal = "KELVOJNL";
  put32(journal, 1);
  put32(journal, salt);
  auto entry = [&](char kind, const std::string& payload) {
    std::string e(1, kind);
    put32(e, std::uint32_t(payload.size()));
    e += payload;
    std::uint8_t s[4] = {0x67, 0x45, 0x23, 0x01};
    std::uint32_t crc = db::Crc32(db::Crc32(0, s, 4), reinterpret_cast<const std::uint8_t*>(e.data()), e.size());
    put32(e, crc);
    journal += e;
  };
  std::string file;
  put32(file, 0);
  put32(file, std::uint32_t(original.size()));
  put32(file, 0);
  file += table;
  entry('F', file);
  std::string region;
  put32(region, 0);
  put32(region, 0);
  put32(region, 0);
  region += original.substr(0, 32);
  entry('P', region);
  // The end mark the appended record overwrote.
  region.clear();
  put32(region, 0);
  put32(region, std::uint32_t(original.size() - 1));
  put32(region, 0);
  region += original.substr(original.size() - 1);
  entry('P', region);
  std::ofstream(kJournalFileName, std::ios::binary) << journal;
  EXPECT_TRUE(Mentions(NextStart(), "that save was undone"));
  EXPECT_FALSE(std::filesystem::exists(kJournalFileName));
  EXPECT_TRUE(Slurp(table) == original);
  EXPECT_EQ(Books(), before);
}

// Records every change the saves make to each file, and each sync, so that
// the states a power cut can leave are built afterwards.
class WriteTrace : public FileAccess {
 public:
  struct Op {
    enum Kind { kWrite, kTruncate, kSync } kind;
    std::string file;
    std::int64_t offset = 0;  // write offset, or truncation size
    std::string bytes;
  };
  std::vector<Op> ops;
  int Open(const char* path, int flags, int mode) override {
    int fd = FileAccess::Open(path, flags, mode);
    if (fd >= 0) names_[fd] = (flags & O_DIRECTORY) != 0 ? std::string() : std::string(path);
    return fd;
  }
  ssize_t Write(int fd, const void* buffer, std::size_t n, off_t offset) override {
    ssize_t put = FileAccess::Write(fd, buffer, n, offset);
    if (put > 0)
      ops.push_back({Op::kWrite, names_[fd], offset, std::string(static_cast<const char*>(buffer), std::size_t(put))});
    return put;
  }
  int Truncate(int fd, off_t size) override {
    int rc = FileAccess::Truncate(fd, size);
    if (rc == 0) ops.push_back({Op::kTruncate, names_[fd], size, {}});
    return rc;
  }
  int Close(int fd) override {
    names_.erase(fd);
    return FileAccess::Close(fd);
  }
  int Sync(int fd) override { return Synced(fd, FileAccess::Sync(fd)); }
  int DataSync(int fd) override { return Synced(fd, FileAccess::DataSync(fd)); }

 private:
  int Synced(int fd, int rc) {
    if (rc == 0 && !Name(fd).empty()) ops.push_back({Op::kSync, Name(fd), 0, {}});
    return rc;
  }
  // A descriptor the engine duplicated itself (a closed file kept for the
  // next checkpoint's sync) is named after the file it reaches.
  std::string Name(int fd) {
    auto known = names_.find(fd);
    if (known != names_.end()) return known->second;
    std::error_code ec;
    auto target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    return ec || std::filesystem::is_directory(target) ? std::string() : target.filename().string();
  }
  std::map<int, std::string> names_;
};

// A power cut at every point of a run of saves and a checkpoint, with the
// writes not yet synced in each file dropped, kept, or kept in part (any
// of their 512-byte sectors, in any order): after the next start every
// acknowledged save is on file exactly once, at most the one in flight
// besides, each level agrees with the transactions, and every index with
// its table.
TEST_F(SaveLog, EveryStateAPowerCutCanLeaveRecoversToWholeSaves) {
  const auto pristine = Snapshot();
  WriteTrace trace;
  SetFileAccess(&trace);
  InitCatalogue();
  ASSERT_EQ(OpenTable(kRefrigerants), 0);
  ASSERT_EQ(OpenTable(kAcquisitions), 0);
  std::vector<std::size_t> acknowledged_at;  // the trace's length when each save returned
  for (int n = 0; n < 5; ++n) {
    ASSERT_EQ(SaveAcquisition(600 + n, "R-22", 1 + n), 0);
    acknowledged_at.push_back(trace.ops.size());
    if (n == 2) {
      CloseAllTables();  // the checkpoint
      ASSERT_EQ(OpenTable(kRefrigerants), 0);
      ASSERT_EQ(OpenTable(kAcquisitions), 0);
    }
  }
  CloseAllTables();
  SetFileAccess(nullptr);
  using Op = WriteTrace::Op;
  const std::vector<Op> ops = trace.ops;
  ASSERT_GT(ops.size(), 20u);

  const std::size_t acquisitions_before = ReadReferenceTable(TableFileName(kAcquisitions)).records.size() - 5;
  std::mt19937 rng(25);
  int states = 0;
  for (std::size_t cut = 0; cut <= ops.size(); ++cut) {
    // Each file: its bytes at its last sync before the cut, and the changes
    // made since.
    std::map<std::string, std::string> durable;
    for (const auto& [name, bytes] : pristine) durable[name] = bytes;
    std::map<std::string, std::string> now = durable;
    std::map<std::string, std::vector<const Op*>> pending;
    auto apply = [](std::string& content, const Op& op, const std::vector<bool>* sectors) {
      if (op.kind == Op::kTruncate) {
        content.resize(std::size_t(op.offset), '\0');
        return;
      }
      for (std::size_t i = 0; i < op.bytes.size(); ++i) {
        const std::size_t at = std::size_t(op.offset) + i;
        if (sectors != nullptr && !(*sectors)[(at / 512) - std::size_t(op.offset) / 512]) continue;
        if (content.size() <= at) content.resize(at + 1, '\0');
        content[at] = op.bytes[i];
      }
    };
    for (std::size_t i = 0; i < cut; ++i) {
      const Op& op = ops[i];
      if (op.kind == Op::kSync) {
        durable[op.file] = now[op.file];
        pending[op.file].clear();
      } else {
        apply(now[op.file], op, nullptr);
        pending[op.file].push_back(&op);
      }
    }
    int acknowledged = 0;
    for (std::size_t at : acknowledged_at) acknowledged += at <= cut ? 1 : 0;
    for (int variant = 0; variant < 4; ++variant) {
      SCOPED_TRACE("cut after change " + std::to_string(cut) + " of " + std::to_string(ops.size()) + ", variant " +
                   std::to_string(variant));
      std::map<std::string, std::string> disk = durable;
      for (const auto& [file, list] : pending) {
        for (const Op* op : list) {
          // 0: every unsynced change lost; 1: all kept; else each change
          // and each sector of it kept or not at random.
          if (variant == 0 || (variant > 1 && rng() % 3 == 0)) continue;
          std::vector<bool> sectors(op->bytes.size() / 512 + 2, true);
          if (variant > 1)
            for (std::size_t k = 0; k < sectors.size(); ++k) sectors[k] = rng() % 2 == 0;
          apply(disk[file], *op, variant > 1 ? &sectors : nullptr);
        }
      }
      for (const auto& entry : std::filesystem::directory_iterator(data_dir_))
        if (entry.is_regular_file() && disk.count(entry.path().filename().string()) == 0 &&
            entry.path().filename().string().find(".Q") == std::string::npos &&
            entry.path().filename().string().find(".HLP") == std::string::npos)
          std::filesystem::remove(entry.path());
      for (const auto& [name, bytes] : disk)
        std::ofstream(data_dir_ / name, std::ios::binary | std::ios::trunc) << bytes;
      NextStart();
      long level = 0, sum = 0;
      std::size_t count = 0;
      ASSERT_NO_FATAL_FAILURE(LevelAndSum(level, sum, count));
      const std::size_t saved = count - acquisitions_before;
      EXPECT_GE(saved, std::size_t(acknowledged)) << "an acknowledged save was lost";
      EXPECT_LE(saved, std::size_t(acknowledged) + 1) << "a save is on file twice";
      EXPECT_EQ(level, 100 + sum) << "the level does not match the transactions";
      ExpectIndexesAgree(kRefrigerants);
      ExpectIndexesAgree(kAcquisitions);
      ++states;
      if (HasFailure()) return;
    }
  }
  RecordProperty("states", states);
}

TEST_F(SaveLog, KilledSavesNeverLeaveALevelApartFromItsTransactions) {
  // Each save appends an amount for R-22 and raises its level by as much:
  // after every kill and the next start the level is 100 plus the sum of
  // R-22's amounts on file, every acknowledged save is there, and at most
  // the one in flight besides.

  long level = 0, sum = 0;
  std::size_t count = 0;
  ASSERT_NO_FATAL_FAILURE(LevelAndSum(level, sum, count));
  const long offset = level - sum;
  std::mt19937 rng(10);
  int replayed = 0, invoice = 1000;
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
    replayed += Mentions(lines, "written from the save log") ? 1 : 0;
    ASSERT_FALSE(LogHoldsSaves());
    std::size_t before = count;
    ASSERT_NO_FATAL_FAILURE(LevelAndSum(level, sum, count));
    ASSERT_EQ(level, offset + sum) << "the level does not match the transactions on file";
    ASSERT_GE(count, before + acknowledged);
    ASSERT_LE(count, before + acknowledged + 1);
    invoice += int(count - before) + 1;
    ExpectIndexesAgree(kRefrigerants);
    ExpectIndexesAgree(kAcquisitions);
    if (HasFailure()) break;
  }
  RecordProperty("replayed", replayed);
}

}  // namespace
}  // namespace kelvo::test
