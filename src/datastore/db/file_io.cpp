#include "datastore/db/file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "datastore/db/dbase.h"
#include "screen/toolbox.h"

namespace kelvo::db {

int IoErrorCode(int posix_errno) {
  int code = ErrorCodeForErrno(posix_errno);
  return code != 0 ? code : dberr::kBadArgument;
}

int ReadAt(int fd, void* buffer, std::size_t n, std::int64_t offset) {
  auto* p = static_cast<char*>(buffer);
  while (n > 0) {
    ssize_t got = pread(fd, p, n, static_cast<off_t>(offset));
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
  const auto* p = static_cast<const char*>(buffer);
  while (n > 0) {
    ssize_t put = pwrite(fd, p, n, static_cast<off_t>(offset));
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

std::int64_t FileLength(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

}  // namespace kelvo::db
