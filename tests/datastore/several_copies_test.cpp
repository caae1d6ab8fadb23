// Several copies of the program on one directory, as processes: writers
// that add, change and delete acquisitions (each moving its refrigerant's
// level in the same save) and a reader that checks the books between two
// "keys", some killed at random moments. Afterwards every acknowledged
// save is on file exactly once, the one each killed copy had in flight at
// most once, every level is its opening level plus the amounts on file,
// and every index agrees with its table; the reader never saw a level
// apart from its transactions. A second campaign also deletes the lock
// file at random moments: the running copies then save nothing more, no
// new copy starts beside them, and still nothing acknowledged is lost.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "books_fixture.h"
#include "datastore/data_lock.h"
#include "support/child_process.h"

namespace kelvo::test {
namespace {

const char* const kTypes[] = {"R-12", "R-22", "R-502"};

// What a copy tells the test, one message per write (atomic on a pipe).
struct Message {
  // 'J' joined, 'I' about to save, 'A' saved, 'X' the reader saw torn
  // books, 'F' a save failed, 'R' a save refused: the lock file is gone
  char phase = 0;
  char kind = 0;  // 'a' add, 'c' change, 'd' delete
  char type = 0;  // index into kTypes
  char unused = 0;
  std::int32_t invoice = 0;
  std::int32_t amount = 0;  // the amount after the save (0 for a delete)
  std::int32_t code = 0;
};

struct Acquisition {
  int type = 0;
  long amount = 0;
};

class SeveralCopies : public BooksTest {
 protected:
  static void Tell(int fd, const Message& m) {
    if (::write(fd, &m, sizeof m) != static_cast<ssize_t>(sizeof m)) ::_exit(4);
  }

  static std::optional<std::string> FindAcquisition(int invoice) {
    SetIndex(kAcquisitions, 1);
    SeekRecord(kAcquisitions, RecordWithField(kAcquisitions, 1, "INV" + std::to_string(invoice)));
    if (IsError()) return std::nullopt;
    std::string record = ReadCurrent(kAcquisitions);
    if (IsError() || TrimRight(Field(kAcquisitions, 1, record)) != "INV" + std::to_string(invoice)) return std::nullopt;
    return record;
  }

  // A writer: random saves on acquisitions of its own, until killed.
  [[noreturn]] static void Writer(int fd, int first_invoice, unsigned seed) {
    if (!JoinDataDirectory(".", 5000)) ::_exit(5);
    InitCatalogue();
    if (OpenTable(kRefrigerants) != 0 || OpenTable(kAcquisitions) != 0) ::_exit(2);
    Tell(fd, Message{.phase = 'J'});
    std::mt19937 rng(seed);
    std::map<int, Acquisition> mine;
    for (int invoice = first_invoice;; ++invoice) {
      Message m;
      m.phase = 'I';
      const int roll = int(rng() % 10);
      if (mine.empty() || roll < 6) {
        m.kind = 'a';
        m.invoice = invoice;
        m.type = char(rng() % 3);
        m.amount = std::int32_t(1 + rng() % 50);
      } else {
        auto it = std::next(mine.begin(), std::ptrdiff_t(rng() % mine.size()));
        m.kind = roll < 8 ? 'c' : 'd';
        m.invoice = it->first;
        m.type = char(it->second.type);
        m.amount = m.kind == 'c' ? std::int32_t(1 + rng() % 50) : 0;
      }
      Tell(fd, m);
      int code = 0;
      if (m.kind == 'a') {
        code = SaveAcquisition(m.invoice, kTypes[int(m.type)], m.amount);
      } else {
        const long before = mine[m.invoice].amount;
        SaveUnit unit;
        std::optional<std::string> record = FindAcquisition(m.invoice);
        if (!record) {
          code = IsError() ? ErrorCode() : 1;
        } else if (m.kind == 'd') {
          DeleteRecord(kAcquisitions, *record);
          code = ErrorCode();
        } else {
          DbPutField(TableHandle(kAcquisitions), kAmountField, {}, Number(kAcquisitions, kAmountField, m.amount),
                     *record);
          UpdateRecord(kAcquisitions, *record);
          code = ErrorCode();
        }
        if (code == 0) code = MoveLevel(kTypes[int(m.type)], m.amount - before);
        if (code == 0) code = unit.Finish();
      }
      if (code == dberr::kLockFileReplaced) {
        m.phase = 'R';
        Tell(fd, m);
        for (;;) ::pause();
      }
      if (code != 0) {
        m.phase = 'F';
        m.code = code;
        Tell(fd, m);
        ::_exit(6);
      }
      if (m.kind == 'd')
        mine.erase(m.invoice);
      else
        mine[m.invoice] = {m.type, m.amount};
      m.phase = 'A';
      Tell(fd, m);
    }
  }

  // A reader: between two "keys", each level against the amounts on file.
  [[noreturn]] static void Reader(int fd) {
    if (!JoinDataDirectory(".", 5000)) ::_exit(5);
    InitCatalogue();
    if (OpenTable(kRefrigerants) != 0 || OpenTable(kAcquisitions) != 0) ::_exit(2);
    Tell(fd, Message{.phase = 'J'});
    for (;;) {
      DbReadBegin();
      long sums[3] = {}, levels[3] = {};
      double count = 0;
      DbRecordCount(TableHandle(kAcquisitions), count);
      std::string record;
      for (double n = 1; n <= count; ++n) {
        if (DbReadRecord(TableHandle(kAcquisitions), n, record) != 0) ::_exit(7);
        if (record[0] == '*') continue;
        const std::string type = TrimRight(Field(kAcquisitions, 2, record));
        for (int t = 0; t < 3; ++t)
          if (type == kTypes[t]) sums[t] += std::stol(Field(kAcquisitions, kAmountField, record));
      }
      for (double n = 1; n <= 3; ++n) {
        if (DbReadRecord(TableHandle(kRefrigerants), n, record) != 0) ::_exit(7);
        levels[int(n) - 1] = std::stol(Field(kRefrigerants, kLevelField, record));
      }
      DbReadEnd();
      for (int t = 0; t < 3; ++t) {
        if (levels[t] - sums[t] != 100)
          Tell(fd, Message{.phase = 'X', .type = char(t), .amount = std::int32_t(levels[t] - sums[t])});
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }

  struct Copy {
    pid_t pid = -1;
    int fd = -1;
  };

  template <class Body>
  static Copy Start(Body body) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      body(fds[1]);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
  }

  // A writer or the reader, once it has joined (one that could not join
  // ends, and the test sees it stopped by itself).
  template <class Body>
  static Copy StartJoined(Body body) {
    Copy copy = Start(body);
    Message joined;
    if (copy.fd >= 0) (void)!::read(copy.fd, &joined, sizeof joined);
    return copy;
  }

  // Whether a new copy starts on the directory now.
  static bool NewCopyStarts() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(JoinDataDirectory(".", 0) ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  static std::vector<Message> Stop(const Copy& copy) {
    ::kill(copy.pid, SIGKILL);
    int status = 0;
    ::waitpid(copy.pid, &status, 0);
    std::vector<Message> said;
    Message m;
    while (::read(copy.fd, &m, sizeof m) == static_cast<ssize_t>(sizeof m)) said.push_back(m);
    ::close(copy.fd);
    EXPECT_TRUE(WIFSIGNALED(status)) << "a copy stopped by itself: " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return said;
  }

  // Live acquisitions of the writers on file (invoice -> records), and
  // each level less the amounts of its type on file.
  void OnFile(std::map<int, std::vector<Acquisition>>& acquisitions, long offsets[3]) {
    RefTable r = ReadReferenceTable(TableFileName(kRefrigerants));
    RefTable a = ReadReferenceTable(TableFileName(kAcquisitions));
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(a.error, "");
    ASSERT_EQ(r.records.size(), 3u);
    InitCatalogue();
    ASSERT_EQ(OpenTable(kRefrigerants), 0);
    ASSERT_EQ(OpenTable(kAcquisitions), 0);
    for (int t = 0; t < 3; ++t) offsets[t] = std::stol(Field(kRefrigerants, kLevelField, r.records[std::size_t(t)]));
    acquisitions.clear();
    for (const std::string& rec : a.records) {
      if (rec[0] == '*') continue;
      const std::string type = TrimRight(Field(kAcquisitions, 2, rec));
      const long amount = std::stol(Field(kAcquisitions, kAmountField, rec));
      int t = 0;
      while (t < 3 && type != kTypes[t]) ++t;
      ASSERT_LT(t, 3) << type;
      offsets[t] -= amount;
      const int invoice = std::stoi(TrimRight(Field(kAcquisitions, 1, rec)).substr(3));
      if (invoice >= 100000) acquisitions[invoice].push_back({t, amount});
    }
    CloseAllTables();
  }

  void Campaign(unsigned seed, int rounds, bool delete_lock);
};

// A message from a copy within timeout_ms; false when none came.
bool Hear(int fd, Message& m, int timeout_ms = kChildWaitMs) {
  pollfd from{fd, POLLIN, 0};
  return ::poll(&from, 1, timeout_ms) == 1 && ::read(fd, &m, sizeof m) == static_cast<ssize_t>(sizeof m);
}

// True when a copy waits for a lock on the file (a blocked request shows
// in /proc/locks as "->" before the lock, with the file's inode).
bool SomeoneWaitsForALockOn(const char* file) {
  struct stat st {};
  if (::stat(file, &st) != 0) return false;
  std::ifstream locks("/proc/locks");
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  for (std::string line; std::getline(locks, line);)
    if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) return true;
  return false;
}

// The reader's check without timing: a reader holds its turn to read
// half-way through the books (the amounts summed, the levels not yet
// read) while another copy saves an acquisition and its level. The save
// may be written only after the reader is done: the test lets the reader
// finish only once the saving copy waits for its lock (or, were there no
// gate, has saved), so the reader sees either none or all of the save.
TEST_F(SeveralCopies, AReaderHalfWayThroughNeverSeesHalfASave) {
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  Copy reader = Start([&](int fd) {
    ::close(go[1]);
    if (!JoinDataDirectory(".", 5000)) ::_exit(5);
    InitCatalogue();
    if (OpenTable(kRefrigerants) != 0 || OpenTable(kAcquisitions) != 0) ::_exit(2);
    DbReadBegin();
    long sums[3] = {};
    double count = 0;
    DbRecordCount(TableHandle(kAcquisitions), count);
    std::string record;
    for (double n = 1; n <= count; ++n) {
      if (DbReadRecord(TableHandle(kAcquisitions), n, record) != 0) ::_exit(7);
      if (record[0] == '*') continue;
      const std::string type = TrimRight(Field(kAcquisitions, 2, record));
      for (int t = 0; t < 3; ++t)
        if (type == kTypes[t]) sums[t] += std::stol(Field(kAcquisitions, kAmountField, record));
    }
    Tell(fd, Message{.phase = 'H'});
    char proceed = 0;
    if (::read(go[0], &proceed, 1) != 1) ::_exit(8);
    Message verdict{.phase = 'O'};
    for (int t = 0; t < 3; ++t) {
      if (DbReadRecord(TableHandle(kRefrigerants), t + 1, record) != 0) ::_exit(7);
      const long level = std::stol(Field(kRefrigerants, kLevelField, record));
      if (level - sums[t] != 100)
        verdict = Message{.phase = 'X', .type = char(t), .amount = std::int32_t(level - sums[t])};
    }
    DbReadEnd();
    Tell(fd, verdict);
    ::_exit(0);
  });
  ::close(go[0]);
  ASSERT_GT(reader.pid, 0);
  test::ChildGuard reader_guard(reader.pid);
  Message m;
  ASSERT_TRUE(Hear(reader.fd, m)) << "the reader did not start reading";
  ASSERT_EQ(m.phase, 'H');

  Copy writer = Start([](int fd) {
    if (!JoinDataDirectory(".", 5000)) ::_exit(5);
    InitCatalogue();
    if (OpenTable(kRefrigerants) != 0 || OpenTable(kAcquisitions) != 0) ::_exit(2);
    const int code = SaveAcquisition(777, "R-22", 7);
    Tell(fd, Message{.phase = code == 0 ? 'A' : 'F', .code = code});
    ::_exit(0);
  });
  ASSERT_GT(writer.pid, 0);
  test::ChildGuard writer_guard(writer.pid);
  // The saving copy either waits for the reader (as it must) or, were the
  // gate missing, saves past it.
  bool saved = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kChildWaitMs);
  for (;;) {
    pollfd from{writer.fd, POLLIN, 0};
    if (::poll(&from, 1, 10) == 1) {
      ASSERT_TRUE(Hear(writer.fd, m));
      ASSERT_EQ(m.phase, 'A') << "the save failed with " << m.code;
      saved = true;
      break;
    }
    if (SomeoneWaitsForALockOn(kDataLockFileName)) break;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the saving copy neither waited nor saved";
  }
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  ::close(go[1]);
  ASSERT_TRUE(Hear(reader.fd, m)) << "the reader did not finish";
  EXPECT_EQ(m.phase, 'O') << "the reader saw " << kTypes[int(m.type)] << " " << m.amount
                          << " away from its transactions: half a save";
  EXPECT_FALSE(saved) << "the save was written while a copy was reading";
  if (!saved) {
    ASSERT_TRUE(Hear(writer.fd, m)) << "the save did not end after the reader";
    EXPECT_EQ(m.phase, 'A') << "the save failed with " << m.code;
  }
  int status = 0;
  EXPECT_TRUE(reader_guard.Wait(&status));
  EXPECT_TRUE(writer_guard.Wait(&status));
  ::close(reader.fd);
  ::close(writer.fd);

  // The save is on file, once, with its level.
  std::map<int, std::vector<Acquisition>> on_file;
  long offsets[3] = {};
  ASSERT_NO_FATAL_FAILURE(OnFile(on_file, offsets));
  for (int t = 0; t < 3; ++t) EXPECT_EQ(offsets[t], 100) << kTypes[t];
  RefTable a = ReadReferenceTable(TableFileName(kAcquisitions));
  EXPECT_EQ(std::count_if(a.records.begin(), a.records.end(),
                          [](const std::string& r) { return r.find("INV777 ") != std::string::npos; }),
            1);
}

// Rounds of three writers and a reader, one writer killed early and the
// rest later; with delete_lock the lock file is also deleted at a random
// moment in most rounds.
void SeveralCopies::Campaign(unsigned seed, int rounds, bool delete_lock) {
  std::mt19937 rng(seed);
  std::map<int, Acquisition> model;  // acknowledged acquisitions of the writers
  long saves = 0;
  // Twelve rounds, and more until the writers made enough saves to judge:
  // on a loaded machine a round can end before a writer saved anything.
  // The extra rounds let the copies save four times as long, and all of
  // them have an end.
  constexpr long kEnoughToJudge = 101;
  const int kRounds = rounds, kMostRounds = 5 * rounds;
  long refused = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  int round = 0;
  for (; round < kRounds ||
         (saves < kEnoughToJudge && round < kMostRounds && std::chrono::steady_clock::now() < deadline);
       ++round) {
    const int stretch = round < kRounds ? 1 : 4;
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<Copy> writers;
    for (int w = 0; w < 3; ++w) {
      const int first = 100000 + round * 30000 + w * 10000;
      const unsigned seed = unsigned(rng());
      writers.push_back(StartJoined([&](int fd) { Writer(fd, first, seed); }));
      ASSERT_GT(writers.back().pid, 0);
    }
    Copy reader = StartJoined([](int fd) { Reader(fd); });
    // One writer killed early; the others go on saving after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(stretch * (20 + rng() % 60)));
    std::vector<std::vector<Message>> said(writers.size());
    const std::size_t early = rng() % writers.size();
    said[early] = Stop(writers[early]);
    if (delete_lock && rng() % 4 != 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 40));
      ASSERT_EQ(::unlink(kDataLockFileName), 0);
      EXPECT_FALSE(NewCopyStarts()) << "a new copy started beside copies holding the deleted lock file";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(stretch * (30 + rng() % 60)));
    for (std::size_t w = 0; w < writers.size(); ++w)
      if (w != early) said[w] = Stop(writers[w]);
    for (const Message& m : Stop(reader))
      ADD_FAILURE() << "the reader saw " << kTypes[int(m.type)] << " " << m.amount << " away from its transactions";

    // The model: every acknowledged save; the one in flight is either way.
    std::map<int, std::pair<std::optional<Acquisition>, std::optional<Acquisition>>> in_flight;
    for (const auto& messages : said) {
      std::optional<Message> open;
      for (const Message& m : messages) {
        ASSERT_NE(m.phase, 'F') << "a save failed with " << m.code;
        if (m.phase == 'R') {
          ++refused;
          continue;  // refused: the save in flight is stored at most
        }
        if (m.phase == 'I') {
          open = m;
          continue;
        }
        open.reset();
        ++saves;
        if (m.kind == 'd')
          model.erase(m.invoice);
        else
          model[m.invoice] = {m.type, m.amount};
      }
      if (open) {
        std::optional<Acquisition> before, after;
        if (model.count(open->invoice) != 0) before = model[open->invoice];
        if (open->kind != 'd') after = Acquisition{open->type, open->amount};
        in_flight[open->invoice] = {before, after};
      }
    }
    // The next start writes what the log holds; then the books.
    NextStart();
    std::map<int, std::vector<Acquisition>> on_file;
    long offsets[3] = {};
    ASSERT_NO_FATAL_FAILURE(OnFile(on_file, offsets));
    for (int t = 0; t < 3; ++t) EXPECT_EQ(offsets[t], 100) << kTypes[t] << "'s level is apart from its transactions";
    auto same = [](const std::vector<Acquisition>& found, const std::optional<Acquisition>& expected) {
      if (!expected) return found.empty();
      return found.size() == 1 && found[0].type == expected->type && found[0].amount == expected->amount;
    };
    std::map<int, Acquisition> now;
    for (const auto& [invoice, found] : on_file) {
      if (found.size() == 1) now[invoice] = found[0];
      if (in_flight.count(invoice) != 0) continue;
      EXPECT_TRUE(model.count(invoice) != 0) << "INV" << invoice << " is on file, saved by nobody";
    }
    for (const auto& [invoice, expected] : model) {
      if (in_flight.count(invoice) != 0) continue;
      EXPECT_TRUE(same(on_file[invoice], expected)) << "INV" << invoice << " is not on file as saved";
    }
    for (const auto& [invoice, either] : in_flight)
      EXPECT_TRUE(same(on_file[invoice], either.first) || same(on_file[invoice], either.second))
          << "INV" << invoice << " is neither as before nor as after the save in flight";
    model = now;
    ExpectIndexesAgree(kRefrigerants);
    ExpectIndexesAgree(kAcquisitions);
    if (HasFailure()) break;
  }
  RecordProperty("saves", int(saves));
  RecordProperty("refused", int(refused));
  if (delete_lock && !HasFailure()) {
    EXPECT_GT(refused, 0) << "no save met a deleted lock file";
  }
  if (!HasFailure()) {
    ASSERT_GE(saves, kEnoughToJudge) << "too little work to judge: " << saves << " saves in " << round << " rounds";
  }
}

TEST_F(SeveralCopies, KilledAndLivingCopiesKeepEverySaveOnceAndTheBooksWhole) { Campaign(26, 12, false); }

TEST_F(SeveralCopies, ALockFileDeletedAtRandomMomentsLosesNothingAcknowledged) { Campaign(38, 8, true); }

}  // namespace
}  // namespace kelvo::test
