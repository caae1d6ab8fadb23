#include "datastore/data_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace kelvo {

namespace {
int g_directory_fd = -1;
int g_file_fd = -1;
std::string g_file_path;
pid_t g_lock_pid = 0;  // a forked child does not hold its parent's lock

// 1 locked, 0 held by another process, -1 cannot be locked here.
int TryLock(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 1;
  return errno == EWOULDBLOCK ? 0 : -1;
}
}  // namespace

bool AcquireDataLock(std::string_view directory) {
  if (HoldsDataLock()) return true;
  std::string dir(directory.empty() ? std::string_view(".") : directory);
  int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    int locked = TryLock(dir_fd);
    if (locked == 0) {
      ::close(dir_fd);
      return false;
    }
    if (locked < 0) {
      ::close(dir_fd);
      dir_fd = -1;
    }
  }
  // The lock file: the holder's number, and the lock older copies look for.
  std::string path = dir + '/' + kDataLockFileName;
  bool existed = ::access(path.c_str(), F_OK) == 0;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0 && TryLock(fd) == 0) {
    ::close(fd);
    if (!existed) ::unlink(path.c_str());
    if (dir_fd >= 0) ::close(dir_fd);
    return false;
  }
  if (fd >= 0) {
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
  }
  g_directory_fd = dir_fd;
  g_file_fd = fd;
  g_file_path = fd >= 0 ? path : std::string();
  g_lock_pid = ::getpid();
  return true;
}

void ReleaseDataLock() {
  if (g_lock_pid == ::getpid()) {
    if (!g_file_path.empty()) ::unlink(g_file_path.c_str());
    if (g_file_fd >= 0) ::flock(g_file_fd, LOCK_UN);
    if (g_directory_fd >= 0) ::flock(g_directory_fd, LOCK_UN);
  }
  if (g_file_fd >= 0) ::close(g_file_fd);
  if (g_directory_fd >= 0) ::close(g_directory_fd);
  g_file_fd = g_directory_fd = -1;
  g_file_path.clear();
  g_lock_pid = 0;
}

bool HoldsDataLock() { return (g_directory_fd >= 0 || g_file_fd >= 0) && g_lock_pid == ::getpid(); }

}  // namespace kelvo
