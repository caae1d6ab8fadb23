/*
 * Puts the engine's file calls over the file seam Files(), retrying EINTR and mapping errno to
 * result codes through IoErrorCode. While a save is captured, writes and truncations go into the
 * save log's overlay, keyed by fd. Reads and lengths consult that overlay only when it holds the
 * fd, and fall back to the disk for the rest. Outside a capture, LogBeforeDirectWrite runs before
 * any write, truncation or rename reaches the disk. The Disk* functions skip the log entirely.
 */
#include "datastore/db/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "datastore/db/dbase.h"
#include "datastore/db/save_log.h"

namespace kelvo::db {

namespace {

// Bumped before each DiskTruncate call, whether or not it succeeds, and never reset, so a
// remembered value can be compared with TruncationCount().
std::uint64_t g_truncations = 0;

// The folder part of a path: "a.dbf" gives ".", "/a.dbf" gives "/", "data/a.dbf" gives "data".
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

// Each EINTR retries the open; on success the fd's path is handed to LogNameFile before returning.
int OpenFile(std::string_view name, int flags, int& fd, int mode) {
  fd = -1;
  if (name.empty()) return dberr::kBadArgument;
  std::string path(name);
  for (;;) {
    fd = Files().Open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd >= 0) {
      LogNameFile(fd, path);
      return 0;
    }
    if (errno != EINTR) return IoErrorCode(errno);
  }
}

int DiskReadAt(int fd, void* buffer, std::size_t n, std::int64_t offset) {
  auto* p = static_cast<char*>(buffer);
  while (n > 0) {
    ssize_t got = Files().Read(fd, p, n, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      return IoErrorCode(errno);
    }
    // End of file before n bytes: the bytes already read stay in buffer, but the result is
    // kPastEnd.
    if (got == 0) return dberr::kPastEnd;
    p += got;
    n -= static_cast<std::size_t>(got);
    offset += got;
  }
  return 0;
}

int ReadAt(int fd, void* buffer, std::size_t n, std::int64_t offset) {
  const WriteOverlay& overlay = LogOverlay();
  // When the overlay holds this fd, it serves the read and is given DiskReadAt for any bytes it
  // must fetch from the file itself.
  if (!overlay.empty() && overlay.Holds(fd)) {
    return overlay.Read(fd, buffer, n, offset,
                        [fd](char* p, std::size_t k, std::int64_t at) { return DiskReadAt(fd, p, k, at); });
  }
  return DiskReadAt(fd, buffer, n, offset);
}

int DiskWriteAt(int fd, const void* buffer, std::size_t n, std::int64_t offset) {
  const auto* p = static_cast<const char*>(buffer);
  while (n > 0) {
    ssize_t put = Files().Write(fd, p, n, static_cast<off_t>(offset));
    if (put < 0) {
      if (errno == EINTR) continue;
      return IoErrorCode(errno);
    }
    // A zero-byte write would loop forever, so it ends the write as ENOSPC.
    if (put == 0) return IoErrorCode(ENOSPC);
    p += put;
    n -= static_cast<std::size_t>(put);
    offset += put;
  }
  return 0;
}

int WriteAt(int fd, const void* buffer, std::size_t n, std::int64_t offset) {
  if (LogCapturing()) {
    WriteOverlay& overlay = LogOverlay();
    // The first time the overlay sees this fd it gets the file's disk length as base; after that
    // it gets 0.
    const std::int64_t base = overlay.Holds(fd) ? 0 : DiskLength(fd);
    // DiskLength gives -1 with errno set by fstat.
    if (base < 0) return IoErrorCode(errno);
    overlay.Write(fd, base, buffer, n, offset);
    return 0;
  }
  // If LogBeforeDirectWrite fails, nothing is written and its code is returned.
  if (int rc = LogBeforeDirectWrite(); rc != 0) return rc;
  return DiskWriteAt(fd, buffer, n, offset);
}

int SyncFile(int fd) {
  for (;;) {
    if (Files().Sync(fd) == 0) return 0;
    if (errno != EINTR) return IoErrorCode(errno);
  }
}

int SyncFileData(int fd) {
  for (;;) {
    if (Files().DataSync(fd) == 0) return 0;
    if (errno != EINTR) return IoErrorCode(errno);
  }
}

std::uint64_t TruncationCount() { return g_truncations; }

int DiskTruncate(int fd, std::int64_t size) {
  ++g_truncations;
  for (;;) {
    if (Files().Truncate(fd, static_cast<off_t>(size)) == 0) return 0;
    if (errno != EINTR) return IoErrorCode(errno);
  }
}

int TruncateFile(int fd, std::int64_t size) {
  if (LogCapturing()) {
    WriteOverlay& overlay = LogOverlay();
    const std::int64_t base = overlay.Holds(fd) ? 0 : DiskLength(fd);
    if (base < 0) return IoErrorCode(errno);
    overlay.Truncate(fd, base, size);
    return 0;
  }
  if (int rc = LogBeforeDirectWrite(); rc != 0) return rc;
  return DiskTruncate(fd, size);
}

int CloseFile(int fd) {
  if (fd < 0) return 0;
  LogCloseFile(fd);
  // LogCloseFile runs before the close, even when the close then fails.
  return Files().Close(fd) == 0 ? 0 : IoErrorCode(errno);
}

int SyncFileByName(std::string_view name) {
  int fd = -1;
  if (int rc = OpenFile(name, O_RDONLY, fd); rc != 0) return rc;
  int rc = SyncFile(fd);
  // The close's result is dropped; the sync's code is returned.
  CloseFile(fd);
  return rc;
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
  // The rename goes straight to the disk, never into the overlay, so the direct-write step must
  // run first.
  if (int rc = LogBeforeDirectWrite(); rc != 0) return rc;
  std::string a(from), b(to);
  if (Files().Rename(a.c_str(), b.c_str()) != 0) return IoErrorCode(errno);
  return SyncDirectoryOf(to);
}

std::int64_t DiskLength(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

std::int64_t FileLength(int fd) {
  const WriteOverlay& overlay = LogOverlay();
  if (!overlay.empty() && overlay.Holds(fd)) return overlay.Size(fd);
  return DiskLength(fd);
}

}  // namespace kelvo::db
