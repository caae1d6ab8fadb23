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
#include "core/printer_devices.h"

namespace kelvo {
namespace {

constexpr std::size_t kMaxNameLength = 64;

// DOS error codes for the errno values a file service can meet.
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

}  // namespace

int ErrorCodeForDosError(int dos_code) {
  if (dos_code == 32)
    dos_code = 31;
  else if (dos_code == 33)
    dos_code = 30;
  static const int kTable[33] = {0,  127, 53, 76, 78, 75, 52, 127, 127, 127, 127, 127, 127, 127, 127, 77, 75,
                                 74, 53,  64, 58, 61, 67, 62, 80,  81,  82,  83,  84,  73,  85,  86,  87};
  if (dos_code < 0 || dos_code > 32) return 127;
  return kTable[dos_code];
}

int ErrorCodeForErrno(int posix_errno) { return ErrorCodeForDosError(DosErrorForErrno(posix_errno)); }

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
  if (unlink(Name(name).c_str()) != 0) SetErrno(errno);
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
  int fd = open(n.c_str(), O_RDWR | O_CLOEXEC);
  // A file we may only read (an installed support file) still opens for
  // reading; writes to it fail with an error code.
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = open(n.c_str(), O_RDONLY | O_CLOEXEC);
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
  if (close(handle) != 0) SetErrno(errno);
}

void ReadHandle(int handle, void* data, std::size_t bytes) {
  if (bytes == 0) {
    SetError(err::kEmptyBuffer);
    return;
  }
  auto* p = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < bytes) {
    ssize_t n = read(handle, p + done, bytes - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetErrno(errno);
      return;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done < bytes) SetError(err::kShortRead);
}

void ReadHandle(int handle, std::string& buffer) { ReadHandle(handle, buffer.data(), buffer.size()); }

void WriteHandle(int handle, std::string_view text) {
  if (text.empty()) {
    SetError(err::kEmptyBuffer);
    return;
  }
  if (IsPrinterHandle(handle)) {
    WritePrinterHandle(handle, text);
    return;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(handle, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(errno == ENOSPC ? err::kShortWrite : ErrorCodeForErrno(errno));
      return;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done < text.size()) SetError(err::kShortWrite);
}

void SeekHandle(int handle, std::int32_t position) {
  if (lseek(handle, position, SEEK_SET) < 0) SetErrno(errno);
}

void CreateEmptyFile(std::string_view name) {
  // A printer device is always there and has nothing to empty.
  if (NameTooLong(name) || IsPrinterDevice(name)) return;
  int fd = open(Name(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    SetErrno(errno);
    return;
  }
  close(fd);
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
