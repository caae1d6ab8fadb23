// The data directory's copies: any number join at once; work alone is
// refused while another copy is there and keeps new copies out while it
// runs; a killed copy holds nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "datastore/data_lock.h"
#include "datastore/db/dbase.h"
#include "datastore/record_ops.h"
#include "support/dbase_reference.h"
#include "support/fault_plan.h"

namespace kelvo {
namespace {

// A copy in another process: it joins, says whether it did ('y'/'n') and,
// when asked to ('a'), whether it can have the directory alone; asked to
// save ('w'), it saves nothing in a unit of its own and says '0' when the
// save went through, 'r' when the lock file was found replaced, 'o' when
// the copy may only read. It stays until killed. `before` runs in the new
// process first (a change of user).
class OtherCopy {
 public:
  explicit OtherCopy(const std::string& dir, void (*before)() = nullptr) {
    if (::pipe(to_) != 0 || ::pipe(from_) != 0) return;
    pid_ = ::fork();
    if (pid_ != 0) return;
    if (before != nullptr) before();
    std::optional<DirectoryAlone> alone;
    char said = JoinDataDirectory(dir, 0) ? 'y' : 'n';
    if (said == 'y' && ::chdir(dir.c_str()) != 0) said = 'n';
    (void)!::write(from_[1], &said, 1);
    for (char asked = 0; ::read(to_[0], &asked, 1) == 1;) {
      if (asked == 'w') {
        SaveUnit unit;
        const int code = unit.Finish();
        said = code == 0 ? '0' : code == dberr::kLockFileReplaced ? 'r' : code == dberr::kReadOnlyCopy ? 'o' : '?';
      } else {
        said = asked == 'a' && alone.emplace().held() ? 'y' : 'n';
      }
      (void)!::write(from_[1], &said, 1);
    }
    ::_exit(0);
  }
  ~OtherCopy() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {to_[0], to_[1], from_[0], from_[1]}) ::close(fd);
  }
  OtherCopy(const OtherCopy&) = delete;
  OtherCopy& operator=(const OtherCopy&) = delete;
  char Said() {
    char c = 0;
    return ::read(from_[0], &c, 1) == 1 ? c : '?';
  }
  char Ask(char what) {
    (void)!::write(to_[1], &what, 1);
    return Said();
  }

 private:
  int to_[2] = {-1, -1}, from_[2] = {-1, -1};
  pid_t pid_ = -1;
};

TEST(DbDataLock, CopiesJoinTogetherAndWorkAloneOnlyWithoutOthers) {
  test::TempDir dir;
  ASSERT_TRUE(JoinDataDirectory(dir.path(), 0));
  {
    OtherCopy other(dir.path());
    EXPECT_EQ(other.Said(), 'y') << "a second copy joins";
    {
      DirectoryAlone alone;
      EXPECT_FALSE(alone.held()) << "alone while another copy is there";
    }
    EXPECT_EQ(other.Ask('a'), 'n');
  }  // the other copy is killed: its locks go with it
  {
    DirectoryAlone alone;
    ASSERT_TRUE(alone.held());
    DirectoryAlone again;  // nested: the same turn
    EXPECT_TRUE(again.held());
    OtherCopy other(dir.path());
    EXPECT_EQ(other.Said(), 'n') << "a copy started while one works alone";
  }
  OtherCopy later(dir.path());
  EXPECT_EQ(later.Said(), 'y') << "the turn alone ended";
  LeaveDataDirectory();
  EXPECT_EQ(later.Ask('a'), 'y') << "the last copy left works alone";
  // Another directory is independent.
  test::TempDir other_dir;
  OtherCopy elsewhere(other_dir.path());
  EXPECT_EQ(elsewhere.Said(), 'y');
  EXPECT_EQ(elsewhere.Ask('a'), 'y');
}

// A lock file that cannot be used (here a directory of its name, as a file
// system without locks would refuse it): the copy starts read-only, knows
// it, and saves nothing.
TEST(DbDataLock, ALockFileThatCannotBeUsedLeavesTheCopyReadOnly) {
  test::TempDir dir;
  ASSERT_EQ(::mkdir(dir.File(kDataLockFileName).c_str(), 0755), 0);
  EXPECT_EQ(JoinDataDirectoryAs(dir.path(), 0), JoinOutcome::kReadOnlyUnlocked);
  EXPECT_TRUE(DataDirectoryReadOnly());
  EXPECT_NE(ReadOnlyText(), "");
  {
    DirectoryAlone alone;
    EXPECT_FALSE(alone.held()) << "a copy that cannot lock never works alone";
    EXPECT_EQ(std::string(DirectoryAlone::RefusalText()), kReadOnlyMessage);
  }
  EXPECT_EQ(DbBeginLoggedSave(dir.File("KELVO.LOG")), dberr::kReadOnlyCopy);
  DbEndLoggedSave();
  LeaveDataDirectory();
  test::TempDir usable;
  ASSERT_TRUE(JoinDataDirectory(usable.path(), 0));
  EXPECT_FALSE(DataDirectoryReadOnly());
  LeaveDataDirectory();
}

// Another user, who may read the lock file but not write it: the copy
// joins to read, beside the others, who then never work alone; its saves
// and its turns alone are refused.
void BecomeAnotherUser() {
  if (::geteuid() != 0) return;
  if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(9);
}

TEST(DbDataLock, ACopyThatMayOnlyReadTheLockFileWorksReadOnlyBesideTheOthers) {
  test::TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_TRUE(JoinDataDirectory(dir.path(), 0));
  ASSERT_EQ(::chmod(dir.File(kDataLockFileName).c_str(), 0444), 0);
  {
    OtherCopy reader(dir.path(), BecomeAnotherUser);
    EXPECT_EQ(reader.Said(), 'y') << "it starts, read-only";
    EXPECT_EQ(reader.Ask('w'), 'o') << "its save is refused";
    EXPECT_EQ(reader.Ask('a'), 'n');
    DirectoryAlone alone;
    EXPECT_FALSE(alone.held()) << "the copy that reads is seen by the others";
  }
  {
    DirectoryAlone alone;
    EXPECT_TRUE(alone.held());
  }
  LeaveDataDirectory();
}

// A clerk deletes the lock file, or renames another file over it, while a
// copy runs: the copy's next save is refused (it says what happened), and
// no new copy starts (on a new lock file it would work beside the first,
// unseen) until every copy holding the old file has ended.
TEST(DbDataLock, ALockFileDeletedOrReplacedStopsTheSavesAndKeepsNewCopiesOut) {
  for (const bool rename_over : {false, true}) {
    SCOPED_TRACE(rename_over ? "renamed over" : "deleted");
    test::TempDir dir;
    const std::string lock = dir.File(kDataLockFileName);
    {
      OtherCopy first(dir.path());
      ASSERT_EQ(first.Said(), 'y');
      EXPECT_EQ(first.Ask('w'), '0') << "a save before";
      if (rename_over) {
        std::ofstream(dir.File("OTHER.LCK")) << "x";
        ASSERT_EQ(std::rename(dir.File("OTHER.LCK").c_str(), lock.c_str()), 0);
      } else {
        ASSERT_EQ(::unlink(lock.c_str()), 0);
      }
      EXPECT_EQ(first.Ask('w'), 'r') << "the save after is refused";
      EXPECT_EQ(first.Ask('a'), 'n') << "no turn alone either";
      OtherCopy second(dir.path());
      EXPECT_EQ(second.Said(), 'n') << "a new copy does not start beside it";
      EXPECT_EQ(JoinDataDirectoryAs(dir.path(), 0), JoinOutcome::kLockFileReplaced);
      EXPECT_NE(JoinRefusalText(JoinOutcome::kLockFileReplaced), "");
      LeaveDataDirectory();
    }  // the first copy ends
    OtherCopy later(dir.path());
    EXPECT_EQ(later.Said(), 'y') << "with the old copies gone, copies start again";
    EXPECT_EQ(later.Ask('w'), '0');
    EXPECT_EQ(later.Ask('a'), 'y');
  }
}

// A copy waiting for another copy's save (here one that holds its turn and
// never ends it, as a copy stopped with Ctrl-Z would) is told how long it
// has waited, and a request to end (SIGTERM, which the program notes and
// its wait function answers) gives the wait up: the save stores nothing
// and the copy ends.
volatile sig_atomic_t g_asked_to_end = 0;
void NoteEnd(int) { g_asked_to_end = 1; }

TEST(DbDataLock, ACopyWaitingForAnotherSaveEndsWhenAskedTo) {
  test::TempDir dir;
  ASSERT_TRUE(JoinDataDirectory(dir.path(), 0));
  // The unit names the save log as the data directory's, from where it is.
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::optional<SaveUnit> held;
  held.emplace();  // this copy's turn to save, kept
  int from[2];
  ASSERT_EQ(::pipe(from), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    struct sigaction note {};
    note.sa_handler = NoteEnd;
    ::sigaction(SIGTERM, &note, nullptr);
    if (!JoinDataDirectory(dir.path(), 0)) ::_exit(5);
    bool told = false;
    DbSetWaitFunction([&](int kind, int waited_ms) {
      if (waited_ms >= 0 && !told && kind == 0) {
        told = true;
        (void)!::write(from[1], "w", 1);
      }
      return g_asked_to_end == 0;
    });
    const int code = DbBeginLoggedSave(dir.File("KELVO.LOG"));
    DbEndLoggedSave();
    ::_exit(code == dberr::kWaitGivenUp ? 0 : 3);
  }
  ASSERT_GT(pid, 0);
  char c = 0;
  ASSERT_EQ(::read(from[0], &c, 1), 1) << "the other copy did not wait";
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  int status = 0;
  bool ended = false;
  for (int waited = 0; waited < 120000 && !ended; waited += 10) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) ::usleep(10 * 1000);
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  EXPECT_TRUE(ended) << "the waiting copy did not end when asked to";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "its save was not given up";
  ::close(from[0]);
  ::close(from[1]);
  held.reset();
  LeaveDataDirectory();
  std::filesystem::current_path(was);
}

// A copy killed while it wrote a save in place leaves its mark in the lock
// file; the next read writes the save from the log first. When the log
// cannot be read (a failing disk), the read goes on and the next one tries
// again; once it can, the mark goes (here the log holds only a torn tail,
// which is cut off).
TEST(DbDataLock, AMarkLeftByAKilledWriterIsClearedOnceTheLogCanBeRead) {
  test::TempDir dir;
  ASSERT_TRUE(JoinDataDirectory(dir.path(), 0));
  DbReadEnd();
  {
    DirectoryAlone alone;  // its end writes the shared state
    ASSERT_TRUE(alone.held());
  }
  auto marked = [&] {
    std::FILE* f = std::fopen(dir.File(kDataLockFileName).c_str(), "rb");
    std::fseek(f, 8, SEEK_SET);
    const int c = std::fgetc(f);
    std::fclose(f);
    return c != 0;
  };
  {
    std::FILE* f = std::fopen(dir.File(kDataLockFileName).c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 8, SEEK_SET);
    std::fputc(1, f);
    std::fclose(f);
    std::FILE* log = std::fopen(dir.File("KELVO.LOG").c_str(), "ab");
    ASSERT_NE(log, nullptr);
    std::fputs("a save cut short", log);
    std::fclose(log);
  }
  {
    test::FaultPlan failing(test::Fault{.calls = test::kReadCall, .at = 1, .from_then_on = true});
    DbReadBegin();
    DbReadEnd();
    EXPECT_TRUE(marked());
  }
  DbReadBegin();
  DbReadEnd();
  EXPECT_FALSE(marked());
  std::ifstream log(dir.File("KELVO.LOG"), std::ios::binary);
  std::string head(8, '\0');
  log.read(head.data(), 8);
  EXPECT_NE(head, "KELVOLOG");  // no save in it
  LeaveDataDirectory();
}

}  // namespace
}  // namespace kelvo
