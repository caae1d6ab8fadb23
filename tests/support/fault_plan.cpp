/*
 * Puts the fault plan into effect as a FileAccess that every file call passes through: each
 * override asks Hit whether its kind of call is counted and whether this count is the one to fail,
 * and otherwise forwards to the base class. Arm resets every counter. Under kCrash, crashed()
 * turns true once the count reaches at; from then on writes, truncates, renames, removes and syncs
 * report success but leave the files unchanged. The constructor installs the plan, and the
 * destructor removes it only while it is still installed.
 */
#include "support/fault_plan.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string_view>

namespace kelvo::test {

std::string Fault::Describe() const {
  if (at == 0) return "no fault";
  std::string what;
  switch (effect) {
    case FaultEffect::kFail:
      // A growing_only fault is named a full disk whatever its errno.
      what = growing_only ? "full disk" : error == ENOSPC ? "disk full" : "failing call";
      break;
    case FaultEffect::kShortThenFull:
      what = "short write";
      break;
    case FaultEffect::kCrash:
      what = torn ? "torn crash" : "crash";
      break;
  }
  return what + " at call " + std::to_string(at) + (from_then_on ? " on" : "");
}

FaultPlan::FaultPlan() { SetFileAccess(this); }
FaultPlan::FaultPlan(const Fault& fault) : FaultPlan() { Arm(fault); }
FaultPlan::~FaultPlan() {
  // A plan installed later is left in place.
  if (&Files() == this) SetFileAccess(nullptr);
}

void FaultPlan::Arm(const Fault& fault) {
  fault_ = fault;
  counted = writes = growing = failed = syncs = 0;
  writes_before_sync = growing_before_sync = -1;
  short_pending_ = false;
}

bool FaultPlan::Hit(FileOp op) {
  if ((fault_.calls & op) == 0) return false;
  ++counted;
  if (fault_.at == 0) return false;
  // A crash hits every counted call from at on, whatever from_then_on says.
  if (fault_.effect == FaultEffect::kCrash) return counted >= fault_.at;
  return fault_.from_then_on ? counted >= fault_.at : counted == fault_.at;
}

int FaultPlan::Open(const char* path, int flags, int mode) {
  if (Hit(kOpenCall) && !crashed()) return ++failed, errno = fault_.error, -1;
  int fd = FileAccess::Open(path, flags, mode);
  // A descriptor number may be reused after a directory closed, so its old mark goes before it is
  // marked again.
  if (fd >= 0) directories_.erase(fd);
  if (fd >= 0 && (flags & O_DIRECTORY) != 0) directories_.insert(fd);
  return fd;
}

ssize_t FaultPlan::Read(int fd, void* buffer, std::size_t n, off_t offset) {
  if (Hit(kReadCall) && !crashed()) return ++failed, errno = fault_.error, -1;
  return FileAccess::Read(fd, buffer, n, offset);
}

ssize_t FaultPlan::Write(int fd, const void* buffer, std::size_t n, off_t offset) {
  ++writes;
  struct stat st {};
  // A write of 50 bytes at 100 into a 120-byte file ends at 150 and grows it.
  bool grows = fstat(fd, &st) == 0 && offset + off_t(n) > st.st_size;
  if (grows) ++growing;
  // Under growing_only, writes that do not grow a file are not counted by Hit at all.
  bool hit = fault_.growing_only ? grows && Hit(kWriteCall) : Hit(kWriteCall);
  // The write after a short one fails with ENOSPC whatever Hit said, though it was still counted.
  if (short_pending_) {
    short_pending_ = false;
    return ++failed, errno = ENOSPC, -1;
  }
  if (!hit) return FileAccess::Write(fd, buffer, n, offset);
  switch (fault_.effect) {
    case FaultEffect::kFail:
      return ++failed, errno = fault_.error, -1;
    case FaultEffect::kShortThenFull:
      // Half of the bytes go down, then the disk is full.
      if (n > 1) {
        short_pending_ = true;
        return FileAccess::Write(fd, buffer, n / 2, offset);
      }
      return ++failed, errno = ENOSPC, -1;
    case FaultEffect::kCrash:
      // Only the cut write itself puts half its bytes; later dropped writes put nothing.
      if (counted == fault_.at && fault_.torn && n > 1) FileAccess::Write(fd, buffer, n / 2, offset);
      ++failed;
      // The full length is returned so the caller sees success.
      return ssize_t(n);
  }
  return -1;
}

void FaultPlan::NoteSync(int fd) {
  ++syncs;
  // Only the first sync of a non-directory records the counters.
  if (writes_before_sync < 0 && directories_.count(fd) == 0) {
    writes_before_sync = writes;
    growing_before_sync = growing;
  }
}

int FaultPlan::Sync(int fd) {
  NoteSync(fd);
  if (Hit(kSyncCall) && !crashed()) return ++failed, errno = fault_.error, -1;
  if (crashed()) return 0;
  return FileAccess::Sync(fd);
}

int FaultPlan::DataSync(int fd) {
  NoteSync(fd);
  if (Hit(kSyncCall) && !crashed()) return ++failed, errno = fault_.error, -1;
  if (crashed()) return 0;
  return FileAccess::DataSync(fd);
}

int FaultPlan::Allocate(int fd, off_t offset, off_t length) {
  // Room reserved is room a full disk does not have: it counts as a write
  // that grows the file.
  ++growing;
  // A reservation can fail only under growing_only.
  if (fault_.growing_only && Hit(kWriteCall)) return ++failed, errno = fault_.error, -1;
  if (crashed()) return 0;
  return FileAccess::Allocate(fd, offset, length);
}

int FaultPlan::Truncate(int fd, off_t size) {
  // After a crash the call reports success without acting; otherwise it fails with the plan's
  // errno.
  if (Hit(kTruncateCall)) return ++failed, crashed() ? 0 : (errno = fault_.error, -1);
  return FileAccess::Truncate(fd, size);
}

int FaultPlan::Rename(const char* from, const char* to) {
  if (Hit(kRenameCall)) return ++failed, crashed() ? 0 : (errno = fault_.error, -1);
  return FileAccess::Rename(from, to);
}

int FaultPlan::Remove(const char* path) {
  if (Hit(kRemoveCall)) return ++failed, crashed() ? 0 : (errno = fault_.error, -1);
  return FileAccess::Remove(path);
}

int FaultPlan::Close(int fd) {
  directories_.erase(fd);
  if (Hit(kCloseCall) && !crashed()) return ++failed, errno = fault_.error, -1;
  return FileAccess::Close(fd);
}

void SweepFaults(const Fault& shape, int calls, const std::function<void(const Fault&)>& one_case) {
  // With calls 3 this runs cases at 1, 2 and 3; every other field of shape is kept.
  for (int at = 1; at <= calls; ++at) {
    Fault fault = shape;
    fault.at = at;
    one_case(fault);
  }
}

}  // namespace kelvo::test
