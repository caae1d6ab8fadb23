#include "core/file_access.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace kelvo {
namespace {

FileAccess g_real_access;
FileAccess* g_access = &g_real_access;

constexpr int kShortWrite = 61;

// The program's codes for DOS errors 0..32.
constexpr int kCodeForDosError[33] = {0,  127, 53, 76, 78, 75, 52, 127, 127, 127, 127, 127, 127, 127, 127, 77, 75,
                                      74, 53,  64, 58, 61, 67, 62, 80,  81,  82,  83,  84,  73,  85,  86,  87};

}  // namespace

int FileAccess::Open(const char* path, int flags, int mode) { return ::open(path, flags, mode); }
ssize_t FileAccess::Read(int fd, void* buffer, std::size_t n, off_t offset) { return ::pread(fd, buffer, n, offset); }
ssize_t FileAccess::Write(int fd, const void* buffer, std::size_t n, off_t offset) {
  return ::pwrite(fd, buffer, n, offset);
}
int FileAccess::Sync(int fd) { return ::fsync(fd); }
int FileAccess::DataSync(int fd) { return ::fdatasync(fd); }
int FileAccess::Allocate(int fd, off_t offset, off_t length) {
  if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, length) == 0) return 0;
  return errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL ? 0 : -1;
}
int FileAccess::Truncate(int fd, off_t size) { return ::ftruncate(fd, size); }
int FileAccess::Rename(const char* from, const char* to) { return std::rename(from, to); }
int FileAccess::Remove(const char* path) { return ::unlink(path); }
int FileAccess::Close(int fd) { return ::close(fd); }

FileAccess& Files() { return *g_access; }
bool RealFileAccess() { return g_access == &g_real_access; }
void SetFileAccess(FileAccess* access) { g_access = access != nullptr ? access : &g_real_access; }

int DosErrorForErrno(int e) {
  switch (e) {
    case 0:
      return 0;
    case ENOENT:
      return 2;  // file not found
    case ENOTDIR:
      return 3;  // path not found
    case EMFILE:
    case ENFILE:
      return 4;  // too many open files
    case EACCES:
    case EPERM:
    case EISDIR:
      return 5;  // access denied
    case EBADF:
      return 6;  // invalid handle
    case ENOMEM:
      return 8;  // insufficient memory
    case ENODEV:
    case ENXIO:
      return 15;  // invalid drive
    case EXDEV:
      return 17;  // not the same device
    case EROFS:
      return 19;  // write-protected disk
    case EIO:
      return 31;  // general failure
    case EBUSY:
    case ETXTBSY:
      return 32;  // sharing violation
    case EAGAIN:
      return 33;  // lock violation
    case ENOSPC:
      return 39;  // disk full
    case EEXIST:
      return 80;  // file exists
    default:
      return 1;  // invalid function
  }
}

int ErrorCodeForDosError(int dos_code) {
  // The program reads a sharing violation as a general failure and a lock
  // violation as a read fault, as DOS's critical-error codes did.
  if (dos_code == 32)
    dos_code = 31;
  else if (dos_code == 33)
    dos_code = 30;
  if (dos_code < 0 || dos_code > 32) return 127;
  return kCodeForDosError[dos_code];
}

int ErrorCodeForErrno(int posix_errno) {
  if (posix_errno == ENOSPC || posix_errno == EDQUOT || posix_errno == EFBIG) return kShortWrite;
  return ErrorCodeForDosError(DosErrorForErrno(posix_errno));
}

}  // namespace kelvo
