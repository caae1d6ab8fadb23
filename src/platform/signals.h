// Process signals: the requests to end the program (SIGINT, SIGTERM,
// SIGHUP) become a flag that the program's orderly shut-down reads; a
// changed terminal size (SIGWINCH) and a resume after a stop (Ctrl-Z,
// SIGTSTP: the terminal is given back while stopped) become flags the
// terminal console reads; fatal signals (SIGSEGV,
// SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT) put the terminal back to
// normal and then end the process as the signal would have.
#pragma once

namespace kelvo {

// Installs the handlers. Safe to call more than once.
void InstallSignalHandlers();

// True once SIGINT, SIGTERM or SIGHUP arrived (or RequestShutdown ran).
// A second such signal while the first is pending is ignored, so that
// the orderly shut-down it started is not cut short; a third one ends the
// process at once (terminal restored), so that a hung program can still be
// left.
bool ShutdownRequested();
// The signal number that asked, 0 when none (or asked by the program).
int ShutdownSignal();
void RequestShutdown();
// Forgets a handled request (used when the question to leave is declined,
// and by tests).
void ClearShutdownRequest();

// Resize / resume notices for the terminal console: true once per event.
bool TakeResizeNotice();
bool TakeResumeNotice();

// A descriptor that becomes readable when any of the signals above
// arrives, so that a wait on terminal input wakes up at once. -1 before
// InstallSignalHandlers. DrainWakeups() empties it.
int SignalWakeFd();
void DrainWakeups();

// What puts the terminal back to normal. The hook runs inside a signal
// handler on fatal signals and on the forced exit, so it may use only
// async-signal-safe calls (write, tcsetattr). nullptr removes it.
using TerminalRestoreHook = void (*)();
void SetTerminalRestoreHook(TerminalRestoreHook hook);

}  // namespace kelvo
