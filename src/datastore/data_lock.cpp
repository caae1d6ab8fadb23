#include "datastore/data_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace kelvo {

namespace {
int g_lock_fd = -1;
pid_t g_lock_pid = 0;  // a forked child does not hold its parent's lock
}

bool AcquireDataLock(std::string_view directory) {
  if (g_lock_fd >= 0 && g_lock_pid == ::getpid()) return true;
  std::string path(directory.empty() ? std::string_view(".") : directory);
  path += '/';
  path += kDataLockFileName;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // nowhere to lock; nobody else can lock it either
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    ::close(fd);
    return e != EWOULDBLOCK;
  }
  // The holder's process number, for whoever looks at the file.
  std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
  g_lock_fd = fd;
  g_lock_pid = ::getpid();
  return true;
}

void ReleaseDataLock() {
  if (g_lock_fd < 0) return;
  if (g_lock_pid == ::getpid()) ::flock(g_lock_fd, LOCK_UN);
  ::close(g_lock_fd);
  g_lock_fd = -1;
}

bool HoldsDataLock() { return g_lock_fd >= 0 && g_lock_pid == ::getpid(); }

}  // namespace kelvo
