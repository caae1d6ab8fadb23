// The one fault plan for every fault test: a file seam that counts the
// calls it is given and makes one of them (or every one from it on) fail
// as told, in the manner of SQLite's test_syscall.c. A plan names the
// calls it counts (writes; or every change, for a crash), which of them
// fails, once or from then on, with which errno, and how:
//  - kFail: the call fails with `error`;
//  - kShortThenFull: a write puts half of its bytes, then the disk is full;
//  - kCrash: the call and everything after it that would change a file is
//    dropped while the program is told it succeeded, as a crash or power
//    cut leaves things (`torn`: the cut write puts half of its bytes).
// With `growing_only` only writes that would grow a file count and fail
// (a full disk refuses nothing else).
// The plan installs itself while it lives.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <functional>
#include <set>
#include <string>

#include "core/file_access.h"

namespace kelvo::test {

enum FileOp : unsigned {
  kOpenCall = 1,
  kReadCall = 2,
  kWriteCall = 4,
  kSyncCall = 8,
  kRenameCall = 16,
  kTruncateCall = 32,
  kRemoveCall = 64,
  kCloseCall = 128,
  // Every call that changes a file or a directory.
  kChangeCalls = kWriteCall | kTruncateCall | kRenameCall | kRemoveCall,
};

enum class FaultEffect { kFail, kShortThenFull, kCrash };

struct Fault {
  unsigned calls = kWriteCall;  // the calls counted
  int at = 0;                   // the counted call (from 1) that fails; 0: none
  bool from_then_on = false;    // every counted call from `at` on fails
  int error = EIO;
  FaultEffect effect = FaultEffect::kFail;
  bool growing_only = false;  // count only writes that grow a file
  bool torn = false;          // kCrash: the cut write puts half its bytes

  // A failing device at the n-th write; a write cut in half by a full
  // disk; a disk full from the n-th write that would grow a file on; a
  // crash at the n-th change.
  static Fault FailingWrite(int n) { return {.at = n}; }
  static Fault ShortWrite(int n) { return {.at = n, .error = ENOSPC, .effect = FaultEffect::kShortThenFull}; }
  static Fault FullDisk(int n) { return {.at = n, .from_then_on = true, .error = ENOSPC, .growing_only = true}; }
  static Fault Crash(int n, bool torn = false) {
    return {.calls = kChangeCalls, .at = n, .effect = FaultEffect::kCrash, .torn = torn};
  }
  std::string Describe() const;
};

class FaultPlan : public FileAccess {
 public:
  FaultPlan();
  explicit FaultPlan(const Fault& fault);
  ~FaultPlan() override;
  FaultPlan(const FaultPlan&) = delete;
  FaultPlan& operator=(const FaultPlan&) = delete;

  // A new plan; every count starts again.
  void Arm(const Fault& fault);
  // Counting goes on, nothing fails.
  void Disarm() { Arm(Fault{.calls = fault_.calls, .growing_only = fault_.growing_only}); }

  int counted = 0;  // counted calls since Arm
  int writes = 0;   // writes since Arm
  int growing = 0;  // of them, writes that grew a file
  int failed = 0;   // calls failed (or dropped) since Arm
  // Writes and growing writes made before the first sync of a file that
  // is not a directory (-1 while none): a save's writes up to its commit
  // point.
  int writes_before_sync = -1, growing_before_sync = -1;
  int syncs = 0;  // every sync since Arm
  bool crashed() const { return fault_.effect == FaultEffect::kCrash && fault_.at > 0 && counted >= fault_.at; }

  int Open(const char* path, int flags, int mode) override;
  ssize_t Read(int fd, void* buffer, std::size_t n, off_t offset) override;
  ssize_t Write(int fd, const void* buffer, std::size_t n, off_t offset) override;
  int Sync(int fd) override;
  int DataSync(int fd) override;
  int Allocate(int fd, off_t offset, off_t length) override;
  int Truncate(int fd, off_t size) override;
  int Rename(const char* from, const char* to) override;
  int Remove(const char* path) override;
  int Close(int fd) override;

 private:
  // Counts a call of kind `op` and tells whether it is to fail.
  bool Hit(FileOp op);
  Fault fault_;
  bool short_pending_ = false;
  void NoteSync(int fd);
  std::set<int> directories_;
};

// Runs `one_case` with a fault of the given shape at each counted call
// from 1 to `calls` in turn.
void SweepFaults(const Fault& shape, int calls, const std::function<void(const Fault&)>& one_case);

}  // namespace kelvo::test
