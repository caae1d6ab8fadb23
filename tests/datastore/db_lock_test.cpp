// The data directory lock: a second process is refused while one holds it,
// and a crashed holder does not keep it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "datastore/data_lock.h"
#include "support/dbase_reference.h"

namespace kelvo {
namespace {

// Exit status of a child that tries to take the lock: 0 taken, 1 refused.
int TryInChild(const std::string& dir) {
  pid_t child = ::fork();
  if (child == 0) ::_exit(AcquireDataLock(dir) ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DbDataLock, SecondProcessRefusedWhileHeld) {
  test::TempDir dir;
  ASSERT_TRUE(AcquireDataLock(dir.path()));
  EXPECT_TRUE(HoldsDataLock());
  EXPECT_TRUE(AcquireDataLock(dir.path()));  // the holder asking again
  EXPECT_EQ(TryInChild(dir.path()), 1);
  ReleaseDataLock();
  EXPECT_FALSE(HoldsDataLock());
  EXPECT_EQ(TryInChild(dir.path()), 0);
  // Another directory is independent.
  test::TempDir other;
  ASSERT_TRUE(AcquireDataLock(dir.path()));
  EXPECT_EQ(TryInChild(other.path()), 0);
  ReleaseDataLock();
}

TEST(DbDataLock, KilledHolderReleasesLock) {
  test::TempDir dir;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    char ok = AcquireDataLock(dir.path()) ? 'y' : 'n';
    (void)!::write(fds[1], &ok, 1);
    for (;;) ::pause();
  }
  char ok = 0;
  ASSERT_EQ(::read(fds[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  EXPECT_FALSE(AcquireDataLock(dir.path()));
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  EXPECT_TRUE(AcquireDataLock(dir.path()));
  ReleaseDataLock();
  ::close(fds[0]);
  ::close(fds[1]);
}

// The lock cannot be fooled by deleting or renaming its file under a
// running copy; a refused copy creates nothing; a clean release removes
// the file.
TEST(DbDataLock, HoldsWhenItsFileGoesAndLeavesNothingBehind) {
  test::TempDir dir;
  const std::string file = dir.File(kDataLockFileName);
  ASSERT_TRUE(AcquireDataLock(dir.path()));
  EXPECT_EQ(::access(file.c_str(), F_OK), 0);
  ASSERT_EQ(::unlink(file.c_str()), 0);
  EXPECT_EQ(TryInChild(dir.path()), 1);
  EXPECT_NE(::access(file.c_str(), F_OK), 0) << "a refused copy created the lock file";
  ReleaseDataLock();
  EXPECT_EQ(TryInChild(dir.path()), 0);

  ASSERT_TRUE(AcquireDataLock(dir.path()));
  ASSERT_EQ(::rename(file.c_str(), dir.File("OTHER.LCK").c_str()), 0);
  EXPECT_EQ(TryInChild(dir.path()), 1);
  ReleaseDataLock();
  EXPECT_NE(::access(file.c_str(), F_OK), 0);
  ::unlink(dir.File("OTHER.LCK").c_str());

  // The directory renamed under the holder: the lock goes with it.
  test::TempDir parent;
  const std::string before = parent.File("DATA"), after = parent.File("MOVED");
  ASSERT_EQ(::mkdir(before.c_str(), 0755), 0);
  ASSERT_TRUE(AcquireDataLock(before));
  ASSERT_EQ(::rename(before.c_str(), after.c_str()), 0);
  EXPECT_EQ(TryInChild(after), 1);
  ReleaseDataLock();
  EXPECT_EQ(TryInChild(after), 0);
}

}  // namespace
}  // namespace kelvo
