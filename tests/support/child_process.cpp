/*
 * Bounded waiting for the test's child processes. WaitForChild polls waitpid without blocking
 * every 10 ms until the child ends or time runs out, then kills and reaps it. ChildGuard hands its
 * pid to that routine on Wait, or kills and reaps it in the destructor.
 */
#include "support/child_process.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace kelvo::test {

bool WaitForChild(pid_t pid, int* status, int timeout_ms) {
  int ignored = 0;
  if (status == nullptr) status = &ignored;
  *status = -1;
  if (pid <= 0) return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const pid_t got = ::waitpid(pid, status, WNOHANG);
    if (got == pid) return true;
    // EINTR retries the poll; any other waitpid error returns false at once, without killing.
    if (got < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, status, 0) < 0 && errno == EINTR) {
  }
  return false;
}

ChildGuard::~ChildGuard() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  WaitForChild(pid_);
}

bool ChildGuard::Wait(int* status, int timeout_ms) {
  const pid_t pid = pid_;
  pid_ = -1;
  return WaitForChild(pid, status, timeout_ms);
}

}  // namespace kelvo::test
