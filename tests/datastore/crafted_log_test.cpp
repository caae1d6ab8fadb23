// Save logs made by hand (their checksums computed afresh, as anyone who
// can write the data directory can make them) meet the next start: a log
// that names any file but the data files, by a path or a name the
// catalogue does not know, is set aside with nothing written; a log whose
// first save does not check is kept beside it for recovery; lengths the
// program never writes are not believed, and a sparse log of gigabytes is
// not read whole; a log that cannot be written names the file and why,
// and stays. No byte outside the data directory changes.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "books_fixture.h"
#include "datastore/data_recovery.h"
#include "datastore/db/crc32.h"
#include "support/fault_plan.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

std::string Le32(std::uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
  return out;
}

std::string Le64(std::int64_t v) {
  return Le32(std::uint32_t(std::uint64_t(v))) + Le32(std::uint32_t(std::uint64_t(v) >> 32));
}

std::uint32_t Read32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | std::uint8_t(bytes[at + std::size_t(i)]);
  return v;
}

// A log's head and entries, each entry checked with the salt given.
std::string Head(std::uint32_t salt) { return "KELVOLOG" + Le32(1) + Le32(salt); }

std::string Entry(std::uint32_t salt, char kind, std::uint32_t unit, const std::string& payload) {
  std::string e(1, kind);
  e += Le32(unit) + Le32(std::uint32_t(payload.size())) + payload;
  const std::string s = Le32(salt);
  const std::uint32_t crc = db::Crc32(db::Crc32(0, reinterpret_cast<const std::uint8_t*>(s.data()), 4),
                                      reinterpret_cast<const std::uint8_t*>(e.data()), e.size());
  return e + Le32(crc);
}

// One whole save: bytes written to a file at an offset, the file's final size.
std::string Unit(std::uint32_t salt, std::uint32_t unit, const std::string& name, std::int64_t offset,
                 const std::string& bytes) {
  return Entry(salt, 'F', unit, Le32(0) + name) + Entry(salt, 'W', unit, Le32(0) + Le64(offset) + bytes) +
         Entry(salt, 'Z', unit, Le32(0) + Le64(offset + std::int64_t(bytes.size()))) + Entry(salt, 'E', unit, Le32(3));
}

std::size_t PeakMemoryKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return std::size_t(usage.ru_maxrss);
}

// The books in a directory of their own ("shop"), with sentinel files
// beside it: the directory above holds a victim file, a copy of a table
// and a file named by an absolute path.
class CraftedLog : public BooksTest {
 protected:
  void SetUp() override {
    BooksTest::SetUp();
    shop_ = data_dir_ / "shop";
    fs::create_directory(shop_);
    for (const auto& entry : fs::directory_iterator(data_dir_))
      if (entry.path() != shop_) fs::rename(entry.path(), shop_ / entry.path().filename());
    fs::current_path(shop_);
    // The data directory is the shop from here on; its parent holds the
    // sentinels.
    above_ = data_dir_;
    data_dir_ = shop_;
    std::ofstream(above_ / "victim.txt") << "a file outside the data directory\n";
    fs::copy_file(shop_ / TableFileName(kAcquisitions), above_ / TableFileName(kAcquisitions));
    std::ofstream(above_ / "absolute.txt") << "named by an absolute path\n";
    outside_ = Outside();
    CutSaveAfterItsCommitPoint();
    real_log_ = Slurp(kSaveLogFileName);
    cut_ = Snapshot();
    salt_ = Read32(real_log_, 12);
  }

  void TearDown() override {
    BooksTest::TearDown();
    std::error_code ec;
    fs::remove_all(above_, ec);
  }

  // Every file above the data directory with its bytes.
  std::vector<std::pair<std::string, std::string>> Outside() const {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::directory_iterator(above_))
      if (entry.path() != shop_) files.emplace_back(entry.path().filename().string(), Slurp(entry.path().string()));
    std::sort(files.begin(), files.end());
    return files;
  }

  // The state a crash right after a save's commit point leaves: the log
  // holds the whole save (R-12 raised by 9), the tables none of it.
  void CutSaveAfterItsCommitPoint() {
    InitCatalogue();
    ASSERT_EQ(OpenTable(kRefrigerants), 0);
    ASSERT_EQ(OpenTable(kAcquisitions), 0);
    FaultPlan seam(Fault::Crash(2));
    SaveAcquisition(901, "R-12", 9);
    CloseAllTables();
  }

  // The directory as the cut left it, with the log given in place.
  void WithLog(const std::string& log) {
    for (const auto& entry : fs::directory_iterator(shop_)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".Q") == std::string::npos && name.find(".HLP") == std::string::npos) fs::remove_all(entry.path());
    }
    for (const auto& [name, bytes] : cut_) std::ofstream(shop_ / name, std::ios::binary) << bytes;
    std::ofstream(kSaveLogFileName, std::ios::binary | std::ios::trunc) << log;
  }

  // The data files of the directory (tables and indexes), every byte.
  std::vector<std::pair<std::string, std::string>> DataFilesNow() {
    std::vector<std::pair<std::string, std::string>> data;
    for (const auto& entry : fs::directory_iterator(shop_)) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".DBF") || name.ends_with(".NDX")) data.emplace_back(name, Slurp(name));
    }
    std::sort(data.begin(), data.end());
    return data;
  }

  static std::string Lines(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  }

  fs::path shop_, above_;
  std::vector<std::pair<std::string, std::string>> outside_, cut_;
  std::string real_log_;
  std::uint32_t salt_ = 0;
};

// Names a save may not write: nothing is written from the log (not even
// its good saves), the message names the file, and the log is kept beside
// it under a name of its own.
TEST_F(CraftedLog, ALogNamingAnyFileButTheDataFilesIsSetAsideWithNothingWritten) {
  const std::string table_bytes = Slurp(TableFileName(kAcquisitions));
  const std::string absolute = (above_ / "absolute.txt").string();
  const std::vector<std::string> names = {"../victim.txt",
                                          "../" + TableFileName(kAcquisitions),
                                          absolute,
                                          "shop/" + TableFileName(kAcquisitions),
                                          "./" + TableFileName(kAcquisitions),
                                          ".",
                                          "..",
                                          "",
                                          "NOTES.TXT",
                                          kSaveLogFileName,
                                          "KELVO.LCK",
                                          std::string(TableFileName(kAcquisitions)) + std::string(1, '\0') + "X"};
  const auto data_before = DataFilesNow();
  for (const std::string& name : names) {
    for (bool after_a_good_save : {false, true}) {
      SCOPED_TRACE("\"" + name + "\"" + (after_a_good_save ? " after a whole save" : ""));
      const std::string log = after_a_good_save ? real_log_ + Unit(salt_, 2, name, 0, table_bytes)
                                                : Head(salt_) + Unit(salt_, 1, name, 0, table_bytes);
      WithLog(log);
      const std::vector<std::string> lines = NextStart();
      std::string shown = name;
      std::replace(shown.begin(), shown.end(), '\0', '?');
      EXPECT_NE(Lines(lines).find("names \"" + shown + "\", which is not one of KELVO's data files"), std::string::npos)
          << Lines(lines);
      EXPECT_NE(Lines(lines).find("set aside as KELVOLOG.001"), std::string::npos) << Lines(lines);
      EXPECT_EQ(Lines(lines).find("written from the save log"), std::string::npos) << Lines(lines);
      EXPECT_EQ(SavesLeftInLog(), 0);
      EXPECT_FALSE(fs::exists(kSaveLogFileName));
      EXPECT_EQ(Slurp("KELVOLOG.001"), log);
      EXPECT_EQ(DataFilesNow(), data_before);
      EXPECT_EQ(Outside(), outside_) << "a byte outside the data directory changed";
      // The next save starts a new log, and the start after it finds
      // nothing to say about the log.
      InitCatalogue();
      ASSERT_EQ(OpenTable(kRefrigerants), 0);
      ASSERT_EQ(OpenTable(kAcquisitions), 0);
      EXPECT_EQ(SaveAcquisition(950, "R-22", 1), 0);
      CloseAllTables();
      EXPECT_EQ(Lines(NextStart()).find(kSaveLogFileName), std::string::npos);
    }
  }
}

// The bare data-file names of the catalogue are written, the same log
// with the name changed is not.
TEST_F(CraftedLog, ASaveNamingADataFileByItsBareNameIsWritten) {
  const std::string table = TableFileName(kRefrigerants);
  const std::string before = Slurp(table);
  ASSERT_GT(before.size(), 2u);
  std::string changed = before;
  changed[before.size() - 2] = 'Z';  // the last record's last comment
  WithLog(Head(salt_) + Unit(salt_, 1, table, 0, changed));
  EXPECT_NE(Lines(NextStart()).find("1 save was written from the save log"), std::string::npos);
  EXPECT_EQ(Slurp(table), changed);
  EXPECT_EQ(Outside(), outside_);
}

TEST_F(CraftedLog, LogsThatDoNotCheckOrAreHugeAreNotBelieved) {
  const auto data_before = DataFilesNow();
  std::string flipped = real_log_;
  flipped[16 + 9 + 2] = char(flipped[16 + 9 + 2] ^ 0x10);  // in the first save's first entry
  std::string other_salt = real_log_;
  other_salt.replace(12, 4, Le32(salt_ ^ 0x5A5A5A5Au));
  struct Case {
    const char* what;
    std::string log;
    std::int64_t sparse_length;  // the log grown to this length with a hole (0: as it is)
    bool written;                // the save is written; else the log is kept for recovery
  };
  const std::int64_t gib = std::int64_t(1) << 30;
  const std::vector<Case> cases = {
      {"a bit flipped in the first save", flipped, 0, false},
      {"the head's salt not the entries'", other_salt, 0, false},
      {"a commit record counting one entry fewer",
       Head(salt_) + Entry(salt_, 'F', 1, Le32(0) + TableFileName(kCustomers)) +
           Entry(salt_, 'Z', 1, Le32(0) + Le64(std::int64_t(Slurp(TableFileName(kCustomers)).size()))) +
           Entry(salt_, 'E', 1, Le32(1)),
       0, false},
      {"a length of 4 GiB in the first entry", Head(salt_) + "F" + Le32(1) + Le32(0xFFFFFFF0u) + "abc", 0, false},
      {"a length of 2 GiB after a whole save", real_log_ + "W" + Le32(2) + Le32(0x7FFFFFFFu) + "abc", 0, true},
      {"a head and a hole of 6 GiB", Head(salt_), 6 * gib, false},
      {"a whole save and a hole of 6 GiB", real_log_, 6 * gib, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WithLog(c.log);
    if (c.sparse_length > 0) {
      // A hole, not bytes: ftruncate makes the length without filling the disk.
      const int fd = ::open(kSaveLogFileName, O_RDWR);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::ftruncate(fd, c.sparse_length), 0);
      ::close(fd);
    }
    const std::size_t peak_before = PeakMemoryKb();
    const std::vector<std::string> lines = NextStart();
    EXPECT_LT(PeakMemoryKb(), peak_before + 64 * 1024) << "the log was read whole";
    EXPECT_EQ(SavesLeftInLog(), 0);
    if (c.written) {
      EXPECT_NE(Lines(lines).find("1 save was written from the save log"), std::string::npos) << Lines(lines);
      EXPECT_NE(DataFilesNow(), data_before);
      EXPECT_FALSE(fs::exists("KELVOLOG.001"));
    } else {
      EXPECT_NE(Lines(lines).find("Saves in KELVO.LOG could not be read"), std::string::npos) << Lines(lines);
      EXPECT_NE(Lines(lines).find("kept as KELVOLOG.001 for recovery"), std::string::npos) << Lines(lines);
      EXPECT_EQ(DataFilesNow(), data_before);
      ASSERT_TRUE(fs::exists("KELVOLOG.001"));
      EXPECT_EQ(std::int64_t(fs::file_size("KELVOLOG.001")),
                c.sparse_length > 0 ? c.sparse_length : std::int64_t(c.log.size()));
      if (c.sparse_length == 0) {
        EXPECT_EQ(Slurp("KELVOLOG.001"), c.log);
      }
    }
    EXPECT_EQ(Outside(), outside_);
    // The log is empty or gone: the next start says nothing of it.
    EXPECT_EQ(Lines(NextStart()).find(kSaveLogFileName), std::string::npos);
  }
}

TEST_F(CraftedLog, ALogKeptEarlierIsNotWrittenOver) {
  std::string flipped = real_log_;
  flipped[16 + 9 + 2] = char(flipped[16 + 9 + 2] ^ 0x10);
  WithLog(flipped);
  NextStart();
  ASSERT_EQ(Slurp("KELVOLOG.001"), flipped);
  const std::string earlier = Slurp("KELVOLOG.001");
  std::ofstream(kSaveLogFileName, std::ios::binary | std::ios::trunc) << Head(salt_ + 1);
  EXPECT_NE(Lines(NextStart()).find("kept as KELVOLOG.002"), std::string::npos);
  EXPECT_EQ(Slurp("KELVOLOG.001"), earlier);
  EXPECT_EQ(Slurp("KELVOLOG.002"), Head(salt_ + 1));
}

// Opening a named file for writing fails as the system would refuse it.
class RefusingOpen : public FileAccess {
 public:
  RefusingOpen(std::string name, int error) : name_(std::move(name)), error_(error) {}
  int Open(const char* path, int flags, int mode) override {
    if ((flags & O_ACCMODE) != O_RDONLY && fs::path(path).filename() == name_) {
      errno = error_;
      return -1;
    }
    return FileAccess::Open(path, flags, mode);
  }

 private:
  std::string name_;
  int error_;
};

// A log the start cannot write: the file and the cause named, what to do
// said, the log kept whole, and the program does not go on; once the
// cause is gone the next start writes the saves.
TEST_F(CraftedLog, ALogThatCannotBeWrittenNamesTheFileAndTheCauseAndStays) {
  const std::string table = TableFileName(kAcquisitions);
  struct Case {
    const char* what;
    std::function<void()> hinder;
    std::string said;
  };
  std::unique_ptr<RefusingOpen> refusing;
  const std::vector<Case> cases = {
      {"a table this user may not write",
       [&] {
         refusing = std::make_unique<RefusingOpen>(table, EACCES);
         db::SetFileAccess(refusing.get());
       },
       "could not be written to " + table + ": this user may not write " + table + ". Give this user the right"},
      {"a directory where a table should be",
       [&] {
         fs::remove(table);
         fs::create_directory(table);
       },
       "could not be written to " + table + ": " + table + " is a directory, not a data file. Move that directory"},
      {"a full disk",
       [&] {
         refusing = std::make_unique<RefusingOpen>(table, ENOSPC);
         db::SetFileAccess(refusing.get());
       },
       ": the disk is full. Make room on the disk, then start KELVO again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WithLog(real_log_);
    c.hinder();
    const std::vector<std::string> lines = NextStart();
    db::SetFileAccess(nullptr);
    EXPECT_NE(Lines(lines).find(c.said), std::string::npos) << Lines(lines);
    EXPECT_NE(Lines(lines).find("until then it does not start"), std::string::npos) << Lines(lines);
    EXPECT_EQ(Lines(lines).find("rror 75"), std::string::npos) << Lines(lines);
    EXPECT_NE(SavesLeftInLog(), 0);
    EXPECT_EQ(Slurp(kSaveLogFileName), real_log_);
    EXPECT_FALSE(fs::exists("KELVOLOG.001"));
    // Put right: the next start writes the save.
    if (fs::is_directory(table)) {
      fs::remove(table);
      for (const auto& [name, bytes] : cut_)
        if (name == table) std::ofstream(table, std::ios::binary) << bytes;
    }
    EXPECT_NE(Lines(NextStart()).find("1 save was written from the save log"), std::string::npos);
    EXPECT_EQ(SavesLeftInLog(), 0);
    ExpectIndexesAgree(kAcquisitions);
    EXPECT_EQ(Outside(), outside_);
  }
}

// Records the order of writes, syncs and truncations, by file name.
class OrderTrace : public FileAccess {
 public:
  std::vector<std::pair<char, std::string>> ops;  // 'W' write, 'S' sync, 'T' truncation
  int Open(const char* path, int flags, int mode) override {
    int fd = FileAccess::Open(path, flags, mode);
    if (fd >= 0) names_[fd] = fs::path(path).filename().string();
    return fd;
  }
  ssize_t Write(int fd, const void* buffer, std::size_t n, off_t offset) override {
    ops.emplace_back('W', names_[fd]);
    return FileAccess::Write(fd, buffer, n, offset);
  }
  int Sync(int fd) override {
    ops.emplace_back('S', names_[fd]);
    return FileAccess::Sync(fd);
  }
  int DataSync(int fd) override {
    ops.emplace_back('S', names_[fd]);
    return FileAccess::DataSync(fd);
  }
  int Truncate(int fd, off_t size) override {
    ops.emplace_back('T', names_[fd]);
    return FileAccess::Truncate(fd, size);
  }

 private:
  std::map<int, std::string> names_;
};

// The log is emptied only once every file the replay wrote is durable:
// else a power cut right after could lose saves the log no longer holds.
TEST_F(CraftedLog, TheReplaySyncsEveryFileItWroteBeforeEmptyingTheLog) {
  WithLog(real_log_);
  OrderTrace trace;
  db::SetFileAccess(&trace);
  const std::vector<std::string> lines = NextStart();
  db::SetFileAccess(nullptr);
  ASSERT_NE(Lines(lines).find("1 save was written from the save log"), std::string::npos) << Lines(lines);
  const auto emptied =
      std::find(trace.ops.begin(), trace.ops.end(), std::make_pair('T', std::string(kSaveLogFileName)));
  ASSERT_NE(emptied, trace.ops.end());
  std::set<std::string> written;
  for (auto op = trace.ops.begin(); op != emptied; ++op) {
    if (op->first == 'W' || op->first == 'T') written.insert(op->second);
    if (op->first == 'S') written.erase(op->second);
  }
  EXPECT_TRUE(written.empty()) << *written.begin() << " was not synced before the log was emptied";
  EXPECT_GE(std::count_if(trace.ops.begin(), emptied, [](const auto& op) { return op.first == 'W'; }), 2);
}

// Reserving disk room fails: refuses every reservation.
class NoRoom : public FileAccess {
 public:
  int Allocate(int, off_t, off_t) override {
    errno = ENOSPC;
    return -1;
  }
};

// Room for what a save adds to its files is reserved before its commit
// point: without it the save is refused with nothing in the log or the
// tables, rather than committed and then found not to fit.
TEST_F(CraftedLog, ASaveWithoutRoomForItsGrowthIsRefusedBeforeItsCommitPoint) {
  WithLog("");
  NextStart();
  const auto data_before = DataFilesNow();
  InitCatalogue();
  ASSERT_EQ(OpenTable(kRefrigerants), 0);
  ASSERT_EQ(OpenTable(kAcquisitions), 0);
  NoRoom no_room;
  db::SetFileAccess(&no_room);
  EXPECT_NE(SaveAcquisition(960, "R-22", 3), 0);
  db::SetFileAccess(nullptr);
  EXPECT_NE(Slurp(kSaveLogFileName).substr(0, 8), "KELVOLOG") << "the save was committed";
  SetError(0);
  CloseAllTables();
  SetError(0);
  EXPECT_EQ(DataFilesNow(), data_before);
  EXPECT_EQ(Lines(NextStart()).find("written from the save log"), std::string::npos);
}

// Each round of the log has its own salt in every entry's checksum: when
// a new round's first save is written over an emptied log, the saves of
// the earlier round behind it never check again, even where they line up
// with the new one.
TEST_F(CraftedLog, AnEarlierRoundsSavesBehindANewHeadNeverCheck) {
  WithLog("");
  NextStart();
  const auto before = DataFilesNow();
  long level = 0, sum = 0;
  std::size_t count = 0;
  LevelAndSum(level, sum, count);
  InitCatalogue();
  ASSERT_EQ(OpenTable(kRefrigerants), 0);
  ASSERT_EQ(OpenTable(kAcquisitions), 0);
  for (int n = 970; n < 973; ++n) ASSERT_EQ(SaveAcquisition(n, "R-22", 2), 0);
  const std::string round = Slurp(kSaveLogFileName);  // three saves, not yet checkpointed
  CloseAllTables();
  // The new round: a head with another salt, and the first save of the old
  // round checked with it, as a save of the same shape would be written.
  const std::uint32_t old_salt = Read32(round, 12), new_salt = old_salt ^ 0x01020304u;
  std::string log = Head(new_salt);
  std::size_t at = 16;
  while (at + 13 <= round.size()) {
    const std::uint32_t unit = Read32(round, at + 1), size = Read32(round, at + 5);
    if (unit != 1) break;
    log += Entry(new_salt, round[at], 1, round.substr(at + 9, size));
    at += 13 + size;
  }
  ASSERT_GT(at, 16u);
  log += round.substr(at);
  for (const auto& [name, bytes] : before) std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
  std::ofstream(kSaveLogFileName, std::ios::binary | std::ios::trunc) << log;
  const std::vector<std::string> lines = NextStart();
  EXPECT_NE(Lines(lines).find("1 save was written from the save log"), std::string::npos) << Lines(lines);
  long level_after = 0, sum_after = 0;
  std::size_t count_after = 0;
  LevelAndSum(level_after, sum_after, count_after);
  EXPECT_EQ(count_after, count + 1);
  EXPECT_EQ(level_after, level + 2);
}

bool AlwaysStop() { return true; }

// Asked to end while it reads a long log, the start stops with nothing
// written and the log as it was.
TEST_F(CraftedLog, ARequestToEndStopsTheReplayWithNothingWritten) {
  const std::string table = TableFileName(kCustomers);
  std::string log = Head(salt_);
  for (std::uint32_t unit = 1; unit <= 12; ++unit)
    log += Unit(salt_, unit, table, std::int64_t(unit) * 100000, std::string(200000, 'Q'));
  WithLog(log);
  const auto data_before = DataFilesNow();
  DbSetStopCheck(AlwaysStop);
  const std::vector<std::string> lines = NextStart();
  DbSetStopCheck(nullptr);
  EXPECT_EQ(Lines(lines), "");
  EXPECT_EQ(Slurp(kSaveLogFileName), log);
  EXPECT_EQ(DataFilesNow(), data_before);
  EXPECT_NE(Lines(NextStart()).find("12 saves were written from the save log"), std::string::npos);
}

}  // namespace
}  // namespace kelvo::test
