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

std::string DirectoryOf(std::string_view name) {
  auto slash = name.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(name.substr(0, slash));
}

}  // namespace

int IoErrorCode(int posix_errno) {
  // errno 0 means a call that failed without saying why: a bad argument.
  return posix_errno == 0 ? dberr::kBadArgument : ErrorCodeForErrno(posix_errno);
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
