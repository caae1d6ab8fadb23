// A file seam for the engine that misbehaves on purpose: counts the writes
// it is given and, from write number `at` on, fails as told (a failing
// device, a short write followed by a full disk, or a full disk that
// refuses whatever would grow a file).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <set>
#include <string_view>

#include "datastore/db/file_io.h"

namespace kelvo::test {

enum class Fault { kNone, kFail, kShort, kFull };

inline const char* FaultName(Fault f) {
  switch (f) {
    case Fault::kFail:
      return "failing write";
    case Fault::kShort:
      return "short write";
    case Fault::kFull:
      return "full disk";
    default:
      return "none";
  }
}

class FaultyFiles : public db::FileAccess {
 public:
  Fault fault = Fault::kNone;
  int at = 0;
  int writes = 0;   // writes since Arm
  int growing = 0;  // of them, writes that would grow a file
  int failed = 0;   // writes refused since Arm
  // The writes and growing writes made before the first sync of a table
  // or index since Arm (-1 while none): a save syncs its files at its end
  // (the syncs of its journal and of the directory come before).
  int writes_before_sync = -1, growing_before_sync = -1;

  // kFail and kShort: at write number `n` (from 1); kFull: from the n-th
  // write that would grow a file on.
  void Arm(Fault f, int n) {
    fault = f;
    at = n;
    writes = growing = failed = 0;
    writes_before_sync = growing_before_sync = -1;
    short_done_ = false;
  }

  int Open(const char* path, int flags, int mode) override {
    int fd = db::FileAccess::Open(path, flags, mode);
    std::string_view name(path);
    bool journal = name.size() >= 4 && name.substr(name.size() - 4) == ".JNL";
    if (fd >= 0) not_data_.erase(fd);
    if (fd >= 0 && (journal || (flags & O_DIRECTORY) != 0)) not_data_.insert(fd);
    return fd;
  }

  int Sync(int fd) override {
    if (writes_before_sync < 0 && not_data_.count(fd) == 0) {
      writes_before_sync = writes;
      growing_before_sync = growing;
    }
    return db::FileAccess::Sync(fd);
  }

  ssize_t Write(int fd, const void* buffer, std::size_t n, off_t offset) override {
    ++writes;
    struct stat st {};
    bool grows = fstat(fd, &st) == 0 && offset + off_t(n) > st.st_size;
    if (grows) ++growing;
    switch (fault) {
      case Fault::kFail:
        if (writes == at) return ++failed, errno = EIO, -1;
        break;
      case Fault::kShort:
        // Half of the bytes go down, then the disk is full.
        if (writes == at && n > 1) return db::FileAccess::Write(fd, buffer, n / 2, offset);
        if (writes == at || (writes == at + 1 && !short_done_)) return short_done_ = true, ++failed, errno = ENOSPC, -1;
        break;
      case Fault::kFull:
        if (grows && growing >= at) return ++failed, errno = ENOSPC, -1;
        break;
      case Fault::kNone:
        break;
    }
    return db::FileAccess::Write(fd, buffer, n, offset);
  }

 private:
  bool short_done_ = false;
  std::set<int> not_data_;  // journal and directory descriptors
};

}  // namespace kelvo::test
