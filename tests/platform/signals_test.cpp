/*
 * Checks the signal handling that turns end requests into a flag plus a readable wake descriptor
 * the input wait can poll, and window-size changes into a one-time notice. The flag keeps the
 * first signal until ClearShutdownRequest, DrainWakeups empties the descriptor, and the two are
 * cleared separately.
 */
#include "platform/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/child_process.h"

namespace kelvo {
namespace {

bool WakeFdReadable() {
  pollfd pfd{SignalWakeFd(), POLLIN, 0};
  // A zero timeout makes poll only look, so this reports without blocking whether the descriptor
  // is readable right now.
  return poll(&pfd, 1, 0) == 1;
}

TEST(Signals, EndRequestsBecomeAFlagAndWakeTheInputWait) {
  struct sigaction before {};
  sigaction(SIGTERM, nullptr, &before);
  if (before.sa_handler == SIG_IGN) GTEST_SKIP() << "SIGTERM is ignored in this environment";
  InstallSignalHandlers();
  InstallSignalHandlers();  // twice is harmless
  ASSERT_GE(SignalWakeFd(), 0);
  // A request or wake-ups left behind earlier would make the first checks pass or fail by chance,
  // so both are cleared before them.
  DrainWakeups();
  ClearShutdownRequest();

  EXPECT_FALSE(ShutdownRequested());
  raise(SIGTERM);
  EXPECT_TRUE(ShutdownRequested());
  EXPECT_EQ(ShutdownSignal(), SIGTERM);
  EXPECT_TRUE(WakeFdReadable());
  DrainWakeups();
  EXPECT_FALSE(WakeFdReadable());
  ClearShutdownRequest();
  EXPECT_FALSE(ShutdownRequested());

  RequestShutdown();
  EXPECT_TRUE(ShutdownRequested());
  // A request made in code comes from no signal, so ShutdownSignal reads 0.
  EXPECT_EQ(ShutdownSignal(), 0);
  ClearShutdownRequest();
  DrainWakeups();
}

// SIGHUP then SIGTERM (a closing terminal) must let the orderly shut-down
// finish; a third signal still ends a hung program at once.
TEST(Signals, SecondSignalLetsShutDownFinishThirdEndsAtOnce) {
  // The sequence runs in a child because the third signal ends the process; the parent only reads
  // how the child ended.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstallSignalHandlers();
    ClearShutdownRequest();
    raise(SIGHUP);
    raise(SIGTERM);
    // After two signals the request still holds the first, SIGHUP; exit code 3 tells that this
    // check failed.
    if (!ShutdownRequested() || ShutdownSignal() != SIGHUP) _exit(3);
    raise(SIGINT);
    _exit(4);  // not reached: the third signal ends the process
  }
  int status = 0;
  ASSERT_TRUE(test::WaitForChild(child, &status)) << "the child did not end";
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGINT);
}

TEST(Signals, ResizeNoticeIsTakenOnce) {
  InstallSignalHandlers();
  EXPECT_FALSE(TakeResizeNotice());
  raise(SIGWINCH);
  EXPECT_TRUE(TakeResizeNotice());
  // Taking the notice clears it, so a second call sees nothing until the next SIGWINCH.
  EXPECT_FALSE(TakeResizeNotice());
  DrainWakeups();
}

}  // namespace
}  // namespace kelvo
