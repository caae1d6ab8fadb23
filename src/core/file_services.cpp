#include "core/file_services.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "core/error_cell.h"
#include "core/file_access.h"
#include "core/printer_devices.h"

namespace kelvo {
namespace {

constexpr std::size_t kMaxNameLength = 64;

std::string Name(std::string_view name) { return std::string(name); }

bool NameTooLong(std::string_view name) {
  if (name.size() > kMaxNameLength) {
    SetError(err::kNameTooLong);
    return true;
  }
  return false;
}

void SetErrno(int e) { SetError(ErrorCodeForErrno(e)); }

// First regular file matching a name that may hold wildcards.
bool FirstMatch(std::string_view name, std::string& match) {
  glob_t g{};
  int rc = glob(Name(name).c_str(), GLOB_NOSORT, nullptr, &g);
  bool found = false;
  if (rc == 0) {
    for (std::size_t i = 0; i < g.gl_pathc && !found; ++i) {
      struct stat st {};
      if (stat(g.gl_pathv[i], &st) == 0 && S_ISREG(st.st_mode)) {
        match = g.gl_pathv[i];
        found = true;
      }
    }
  }
  globfree(&g);
  return found;
}

// One transfer at the handle's position, through the file seam; a pipe,
// terminal or special file that takes no position is read or written as a
// stream.
ssize_t ReadSome(int handle, void* data, std::size_t n, off_t position) {
  if (position >= 0) {
    ssize_t got = Files().Read(handle, data, n, position);
    if (got >= 0 || errno != ESPIPE) return got;
  }
  return ::read(handle, data, n);
}
ssize_t WriteSome(int handle, const void* data, std::size_t n, off_t position) {
  if (position >= 0) {
    ssize_t put = Files().Write(handle, data, n, position);
    if (put >= 0 || errno != ESPIPE) return put;
  }
  return ::write(handle, data, n);
}

// The handle's position, or -1 for a stream; false when it has none for
// another reason (the error is set).
bool PositionOf(int handle, off_t& position) {
  position = lseek(handle, 0, SEEK_CUR);
  if (position >= 0 || errno == ESPIPE) return true;
  SetErrno(errno);
  return false;
}

}  // namespace

int DosVersion() { return 622; }

bool FileExists(std::string_view name) {
  if (name.empty() || NameTooLong(name)) return false;
  std::string match;
  return FirstMatch(name, match);
}

std::int32_t FileSize(std::string_view name) {
  if (NameTooLong(name)) return -1;
  std::string match;
  struct stat st {};
  if (!FirstMatch(name, match) || stat(match.c_str(), &st) != 0) {
    SetError(err::kFileNotFound);
    return -1;
  }
  return static_cast<std::int32_t>(st.st_size);
}

void DeleteFile(std::string_view name) {
  // A printer device is no file; a file that happens to bear its name is
  // never what the caller meant.
  if (NameTooLong(name) || IsPrinterDevice(name)) return;
  if (Files().Remove(Name(name).c_str()) != 0) SetErrno(errno);
}

std::int64_t DiskFree(int /*drive*/) {
  struct statvfs vfs {};
  if (statvfs(".", &vfs) != 0) {
    SetErrno(errno);
    return 0;
  }
  return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}

int OpenHandle(std::string_view name) {
  if (NameTooLong(name)) return -1;
  if (IsPrinterDevice(name)) return OpenPrinterHandle(name);
  std::string n = Name(name);
  int fd = Files().Open(n.c_str(), O_RDWR | O_CLOEXEC, 0);
  // A file we may only read (an installed support file) still opens for
  // reading; writes to it fail with an error code.
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = Files().Open(n.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) {
    SetErrno(errno);
    return -1;
  }
  return fd;
}

void CloseHandle(int handle) {
  if (handle < 0) return;
  if (IsPrinterHandle(handle)) {
    ClosePrinterHandle(handle);
    return;
  }
  if (Files().Close(handle) != 0) SetErrno(errno);
}

void ReadHandle(int handle, void* data, std::size_t bytes) {
  if (bytes == 0) {
    SetError(err::kEmptyBuffer);
    return;
  }
  // The handle's position moves as a read() would move it; the bytes come
  // through the file seam.
  off_t position = 0;
  if (!PositionOf(handle, position)) return;
  auto* p = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < bytes) {
    ssize_t n = ReadSome(handle, p + done, bytes - done, position < 0 ? -1 : position + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      SetErrno(errno);
      return;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (position >= 0) lseek(handle, position + static_cast<off_t>(done), SEEK_SET);
  if (done < bytes) SetError(err::kShortRead);
}

void ReadHandle(int handle, std::string& buffer) { ReadHandle(handle, buffer.data(), buffer.size()); }

int WriteFileHandle(int handle, std::string_view text) {
  if (text.empty()) return err::kEmptyBuffer;
  off_t position = lseek(handle, 0, SEEK_CUR);
  if (position < 0 && errno != ESPIPE) return ErrorCodeForErrno(errno);
  std::size_t done = 0;
  int failure = 0;
  while (done < text.size()) {
    ssize_t n = WriteSome(handle, text.data() + done, text.size() - done,
                          position < 0 ? -1 : position + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      failure = errno;
      break;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (position >= 0) lseek(handle, position + static_cast<off_t>(done), SEEK_SET);
  if (failure != 0) return ErrorCodeForErrno(failure);
  return done < text.size() ? err::kShortWrite : 0;
}

void WriteHandle(int handle, std::string_view text) {
  if (!text.empty() && IsPrinterHandle(handle)) {
    WritePrinterHandle(handle, text);
    return;
  }
  if (int code = WriteFileHandle(handle, text); code != 0) SetError(code);
}

void SeekHandle(int handle, std::int32_t position) {
  if (lseek(handle, position, SEEK_SET) < 0) SetErrno(errno);
}

void CreateEmptyFile(std::string_view name) {
  // A printer device is always there and has nothing to empty.
  if (NameTooLong(name) || IsPrinterDevice(name)) return;
  int fd = Files().Open(Name(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    SetErrno(errno);
    return;
  }
  Files().Close(fd);
}

int ExtendHandles(int n) {
  if (n <= 0) return 0;
  struct rlimit lim {};
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return -1;
  if (lim.rlim_cur >= static_cast<rlim_t>(n)) return 0;
  if (lim.rlim_max != RLIM_INFINITY && lim.rlim_max < static_cast<rlim_t>(n)) return -1;
  lim.rlim_cur = static_cast<rlim_t>(n);
  return setrlimit(RLIMIT_NOFILE, &lim) == 0 ? 0 : -1;
}

}  // namespace kelvo
