// The program's one door to the file system. Every open, read, write,
// sync, truncation, rename, removal and close of a data, support, report
// or journal file goes through the FileAccess in force, so that tests can
// put a faulty one in its place; and every failed call's errno becomes
// the program's error code through the one table here.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace kelvo {

// The system calls themselves, with POSIX results (-1 and errno on failure).
class FileAccess {
 public:
  virtual ~FileAccess() = default;
  virtual int Open(const char* path, int flags, int mode);
  virtual ssize_t Read(int fd, void* buffer, std::size_t n, off_t offset);
  virtual ssize_t Write(int fd, const void* buffer, std::size_t n, off_t offset);
  virtual int Sync(int fd);
  // The file's data and the size that reaches it (fdatasync).
  virtual int DataSync(int fd);
  // Reserves the disk blocks of [offset, offset + length) without changing
  // the file's size, so that later writes there cannot find the disk full;
  // 0 also where the file system cannot reserve (nothing promised then).
  virtual int Allocate(int fd, off_t offset, off_t length);
  virtual int Truncate(int fd, off_t size);
  virtual int Rename(const char* from, const char* to);
  virtual int Remove(const char* path);
  virtual int Close(int fd);
};

// The access in force. SetFileAccess(nullptr) puts the real one back; the
// caller keeps ownership of what it installs.
FileAccess& Files();
void SetFileAccess(FileAccess* access);
// True while the real system calls are in force (no test's seam).
bool RealFileAccess();

// The DOS error a failed call would have given for a POSIX errno value
// (1, invalid function, for one DOS had no word for).
int DosErrorForErrno(int posix_errno);
// The program's error code for a DOS error code.
int ErrorCodeForDosError(int dos_code);
// The program's error code for a POSIX errno value: a full disk (or a
// file grown past its limit) is what a write on a full disk gave under
// DOS, a short write (61); 0 stays 0.
int ErrorCodeForErrno(int posix_errno);

}  // namespace kelvo
