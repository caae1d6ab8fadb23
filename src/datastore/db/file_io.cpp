#include "datastore/db/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "datastore/db/dbase.h"
#include "datastore/db/journal.h"

namespace kelvo::db {

namespace {

FileAccess g_real_access;
FileAccess* g_access = &g_real_access;

// The DOS error a failed call would have given, for the errno values file
// work can meet.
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
      return 31;  // sharing violation
    case EAGAIN:
      return 30;  // lock violation
    default:
      return -1;  // none of these
  }
}

// The program's result codes for DOS errors 0..32.
constexpr int kCodeForDosError[33] = {0,  127, 53, 76, 78, 75, 52, 127, 127, 127, 127, 127, 127, 127, 127, 77, 75,
                                      74, 53,  64, 58, 61, 67, 62, 80,  81,  82,  83,  84,  73,  85,  86,  87};

std::string DirectoryOf(std::string_view name) {
  auto slash = name.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(name.substr(0, slash));
}

}  // namespace

int FileAccess::Open(const char* path, int flags, int mode) { return ::open(path, flags, mode); }
ssize_t FileAccess::Read(int fd, void* buffer, std::size_t n, off_t offset) { return ::pread(fd, buffer, n, offset); }
ssize_t FileAccess::Write(int fd, const void* buffer, std::size_t n, off_t offset) {
  return ::pwrite(fd, buffer, n, offset);
}
int FileAccess::Sync(int fd) { return ::fsync(fd); }
int FileAccess::Truncate(int fd, off_t size) { return ::ftruncate(fd, size); }
int FileAccess::Rename(const char* from, const char* to) { return std::rename(from, to); }
int FileAccess::Remove(const char* path) { return ::unlink(path); }
int FileAccess::Close(int fd) { return ::close(fd); }

FileAccess& Files() { return *g_access; }
bool RealFileAccess() { return g_access == &g_real_access; }
void SetFileAccess(FileAccess* access) { g_access = access != nullptr ? access : &g_real_access; }

int IoErrorCode(int posix_errno) {
  // A full disk (or a file grown past its limit) gives what a write on a
  // full disk gave under DOS: a short write.
  if (posix_errno == ENOSPC || posix_errno == EDQUOT || posix_errno == EFBIG) return dberr::kDiskFull;
  int dos = DosErrorForErrno(posix_errno);
  if (dos < 0) return 127;
  int code = kCodeForDosError[dos];
  return code != 0 ? code : dberr::kBadArgument;
}

int OpenFile(std::string_view name, int flags, int& fd, int mode) {
  fd = -1;
  if (name.empty()) return dberr::kBadArgument;
  std::string path(name);
  for (;;) {
    fd = Files().Open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd >= 0) return 0;
    if (errno != EINTR) return IoErrorCode(errno);
  }
}

int ReadAt(int fd, void* buffer, std::size_t n, std::int64_t offset) {
  auto* p = static_cast<char*>(buffer);
  while (n > 0) {
    ssize_t got = Files().Read(fd, p, n, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      return IoErrorCode(errno);
    }
    if (got == 0) return dberr::kPastEnd;
    p += got;
    n -= static_cast<std::size_t>(got);
    offset += got;
  }
  return 0;
}

int WriteAt(int fd, const void* buffer, std::size_t n, std::int64_t offset) {
  if (int rc = JournalBeforeWrite(fd, offset, n); rc != 0) return rc;
  const auto* p = static_cast<const char*>(buffer);
  while (n > 0) {
    ssize_t put = Files().Write(fd, p, n, static_cast<off_t>(offset));
    if (put < 0) {
      if (errno == EINTR) continue;
      return IoErrorCode(errno);
    }
    if (put == 0) return IoErrorCode(ENOSPC);
    p += put;
    n -= static_cast<std::size_t>(put);
    offset += put;
  }
  return 0;
}

int SyncFile(int fd) {
  for (;;) {
    if (Files().Sync(fd) == 0) return 0;
    if (errno != EINTR) return IoErrorCode(errno);
  }
}

int TruncateFile(int fd, std::int64_t size) {
  if (int rc = JournalBeforeTruncate(fd, size); rc != 0) return rc;
  for (;;) {
    if (Files().Truncate(fd, static_cast<off_t>(size)) == 0) return 0;
    if (errno != EINTR) return IoErrorCode(errno);
  }
}

int CloseFile(int fd) {
  if (fd < 0) return 0;
  return Files().Close(fd) == 0 ? 0 : IoErrorCode(errno);
}

int SyncDirectoryOf(std::string_view name) {
  int fd = -1;
  if (int rc = OpenFile(DirectoryOf(name), O_RDONLY | O_DIRECTORY, fd); rc != 0) return rc;
  int rc = 0;
  while (Files().Sync(fd) != 0) {
    if (errno == EINTR) continue;
    // Some file systems cannot sync a directory; the rename itself stands.
    if (errno != EINVAL && errno != EROFS) rc = IoErrorCode(errno);
    break;
  }
  CloseFile(fd);
  return rc;
}

int ReplaceFile(std::string_view from, std::string_view to) {
  std::string a(from), b(to);
  if (Files().Rename(a.c_str(), b.c_str()) != 0) return IoErrorCode(errno);
  return SyncDirectoryOf(to);
}

std::int64_t FileLength(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

}  // namespace kelvo::db
