#include "platform/signals.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>

namespace kelvo {
namespace {

bool WakeFdReadable() {
  pollfd pfd{SignalWakeFd(), POLLIN, 0};
  return poll(&pfd, 1, 0) == 1;
}

TEST(Signals, EndRequestsBecomeAFlagAndWakeTheInputWait) {
  struct sigaction before {};
  sigaction(SIGTERM, nullptr, &before);
  if (before.sa_handler == SIG_IGN) GTEST_SKIP() << "SIGTERM is ignored in this environment";
  InstallSignalHandlers();
  InstallSignalHandlers();  // twice is harmless
  ASSERT_GE(SignalWakeFd(), 0);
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
  EXPECT_EQ(ShutdownSignal(), 0);
  ClearShutdownRequest();
  DrainWakeups();
}

TEST(Signals, ResizeNoticeIsTakenOnce) {
  InstallSignalHandlers();
  EXPECT_FALSE(TakeResizeNotice());
  raise(SIGWINCH);
  EXPECT_TRUE(TakeResizeNotice());
  EXPECT_FALSE(TakeResizeNotice());
  DrainWakeups();
}

}  // namespace
}  // namespace kelvo
