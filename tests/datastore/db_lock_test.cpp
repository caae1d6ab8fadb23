// The data directory's copies: any number join at once; work alone is
// refused while another copy is there and keeps new copies out while it
// runs; a killed copy holds nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "datastore/data_lock.h"
#include "support/dbase_reference.h"

namespace kelvo {
namespace {

// A copy in another process: it joins, says whether it did ('y'/'n') and,
// when asked to ('a'), whether it can have the directory alone; it stays
// until killed.
class OtherCopy {
 public:
  explicit OtherCopy(const std::string& dir) {
    if (::pipe(to_) != 0 || ::pipe(from_) != 0) return;
    pid_ = ::fork();
    if (pid_ != 0) return;
    std::optional<DirectoryAlone> alone;
    char said = JoinDataDirectory(dir, 0) ? 'y' : 'n';
    (void)!::write(from_[1], &said, 1);
    for (char asked = 0; ::read(to_[0], &asked, 1) == 1;) {
      said = asked == 'a' && alone.emplace().held() ? 'y' : 'n';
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
// system without locks would refuse it): the copy works, unlocked, and
// knows it.
TEST(DbDataLock, ALockFileThatCannotBeUsedLeavesTheCopyUnlocked) {
  test::TempDir dir;
  ASSERT_EQ(::mkdir(dir.File(kDataLockFileName).c_str(), 0755), 0);
  ASSERT_TRUE(JoinDataDirectory(dir.path(), 0));
  EXPECT_TRUE(DataDirectoryUnlocked());
  LeaveDataDirectory();
  test::TempDir usable;
  ASSERT_TRUE(JoinDataDirectory(usable.path(), 0));
  EXPECT_FALSE(DataDirectoryUnlocked());
  LeaveDataDirectory();
}

}  // namespace
}  // namespace kelvo
