// Waits for the test's own child processes with an end: a child that
// does not end in time is killed, so that a test which cannot finish
// fails with a message instead of hanging CI. The bounds are generous:
// CI runs on a loaded two-core machine.
#pragma once

#include <sys/types.h>

namespace kelvo::test {

// How long a test waits for a child, a screen or a file it expects.
constexpr int kChildWaitMs = 60'000;

// Waits up to timeout_ms for the child to end; true and its wait status in
// *status when it did. Otherwise the child is killed (SIGKILL) and reaped,
// and the result is false (*status then says how it ended).
bool WaitForChild(pid_t pid, int* status = nullptr, int timeout_ms = kChildWaitMs);

// A child of the test that is killed and reaped when the guard goes (on
// every way out of a test, a failed ASSERT too) unless it was waited for.
class ChildGuard {
 public:
  explicit ChildGuard(pid_t pid) : pid_(pid) {}
  ~ChildGuard();
  ChildGuard(const ChildGuard&) = delete;
  ChildGuard& operator=(const ChildGuard&) = delete;
  // As WaitForChild; afterwards the guard has nothing left to do.
  bool Wait(int* status = nullptr, int timeout_ms = kChildWaitMs);

 private:
  pid_t pid_;
};

}  // namespace kelvo::test
