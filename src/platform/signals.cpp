#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace kelvo {
namespace {

volatile std::sig_atomic_t g_shutdown_signal = 0;
volatile std::sig_atomic_t g_shutdown_requested = 0;
volatile std::sig_atomic_t g_resize = 0;
volatile std::sig_atomic_t g_resume = 0;
std::atomic<TerminalRestoreHook> g_restore_hook{nullptr};
int g_wake_read = -1;
int g_wake_write = -1;
bool g_installed = false;

constexpr int kShutdownSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT};

void Wake() {
  if (g_wake_write >= 0) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(g_wake_write, &byte, 1);
    errno = saved;
  }
}

void RestoreTerminal() {
  if (TerminalRestoreHook hook = g_restore_hook.load()) hook();
}

// Restores the terminal, then lets the signal do what it does by default.
[[noreturn]] void RestoreAndReraise(int sig) {
  RestoreTerminal();
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

volatile std::sig_atomic_t g_shutdown_signals = 0;

void OnShutdownSignal(int sig) {
  // The orderly shut-down closes the data files; a second signal (SIGHUP
  // then SIGTERM, as a closing terminal sends them) must not cut it short.
  // Only a third one ends the process at once.
  if (g_shutdown_requested) {
    g_shutdown_signals = g_shutdown_signals + 1;
    if (g_shutdown_signals >= 2) RestoreAndReraise(sig);
  }
  if (g_shutdown_requested) return;
  g_shutdown_signal = sig;
  g_shutdown_requested = 1;
  Wake();
}

void OnFatalSignal(int sig) { RestoreAndReraise(sig); }

void OnResize(int) {
  g_resize = 1;
  Wake();
}

void Install(int sig, void (*handler)(int), int flags);

// Ctrl-Z: give the terminal back to the shell while stopped. The console
// takes it again when the resume notice arrives.
void OnStop(int sig) {
  const int saved = errno;
  RestoreTerminal();
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Running again.
  Install(SIGTSTP, OnStop, SA_RESTART);
  g_resume = 1;
  Wake();
  errno = saved;
}

void OnResume(int) {
  g_resume = 1;
  Wake();
}

void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  if (g_installed) return;
  g_installed = true;

  int fds[2];
  if (pipe(fds) == 0) {
    for (int fd : fds) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    g_wake_read = fds[0];
    g_wake_write = fds[1];
  }

  for (int sig : kShutdownSignals) {
    // A signal the parent chose to ignore (nohup) stays ignored.
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;
    Install(sig, OnShutdownSignal, SA_RESTART);
  }
  for (int sig : kFatalSignals) Install(sig, OnFatalSignal, SA_RESETHAND | SA_NODEFER);
  Install(SIGWINCH, OnResize, SA_RESTART);
  Install(SIGCONT, OnResume, SA_RESTART);
  struct sigaction old {};
  sigaction(SIGTSTP, nullptr, &old);
  if (old.sa_handler != SIG_IGN) Install(SIGTSTP, OnStop, SA_RESTART);
}

bool ShutdownRequested() { return g_shutdown_requested != 0; }
int ShutdownSignal() { return g_shutdown_signal; }
void RequestShutdown() {
  g_shutdown_requested = 1;
  Wake();
}
void ClearShutdownRequest() {
  g_shutdown_requested = 0;
  g_shutdown_signals = 0;
  g_shutdown_signal = 0;
}

bool TakeResizeNotice() {
  if (!g_resize) return false;
  g_resize = 0;
  return true;
}

bool TakeResumeNotice() {
  if (!g_resume) return false;
  g_resume = 0;
  return true;
}

int SignalWakeFd() { return g_wake_read; }

void DrainWakeups() {
  if (g_wake_read < 0) return;
  char buf[64];
  while (read(g_wake_read, buf, sizeof buf) > 0) {
  }
}

void SetTerminalRestoreHook(TerminalRestoreHook hook) { g_restore_hook.store(hook); }

}  // namespace kelvo
