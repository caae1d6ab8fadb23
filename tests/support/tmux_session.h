// Runs a command in a detached tmux session of a chosen size, for tests
// that meet the program as a user does: keys go in through tmux, the
// screen comes back as the text tmux shows (optionally with its colour
// escape sequences). Each session has its own tmux server, so tests never
// touch the user's tmux and can run side by side.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// How long a test waits for a screen or an end it expects (a wait returns
// as soon as what it waits for holds): CI runs on a loaded two-core
// machine, where a screen can take seconds.
constexpr int kScreenWaitMs = 60'000;
// How long one tmux call may take before it is killed and the test fails.
constexpr int kTmuxCallSeconds = 60;

class TmuxSession {
 public:
  struct Options {
    int cols = 80;
    int rows = 25;
    std::string directory;                // working directory; empty: current
    std::string term = "xterm-256color";  // TERM the command sees
    std::string locale = "C.UTF-8";       // LANG and LC_ALL; empty: leave
    std::vector<std::string> env;         // more NAME=value settings
  };

  // True when a tmux program can be run.
  static bool Available();

  // Starts the command (a shell command line) in a new session. The pane
  // stays after the command ends so its last screen can be read.
  TmuxSession(const std::string& command, const Options& options);
  explicit TmuxSession(const std::string& command) : TmuxSession(command, Options{}) {}
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool Started() const { return started_; }

  // Keys by tmux name ("F1", "Up", "Enter", "Escape", "C-c", "M-h",
  // "PPage", "BTab" ...), one tmux call each, in order.
  void SendKeys(const std::vector<std::string>& keys);
  // Text typed as is (UTF-8).
  void SendText(std::string_view text);
  // Raw bytes, e.g. a mouse report.
  void SendBytes(std::string_view bytes);

  // The pane's visible text, rows joined by '\n'. escapes: with the SGR
  // colour sequences tmux reports. history_lines: that many lines of
  // scroll-back in front.
  std::string Capture(bool escapes = false, int history_lines = 0) const;
  std::vector<std::string> CaptureLines() const;

  // Polls the pane until the condition holds on its text, or the time is
  // up. Returns whether it held.
  bool WaitFor(const std::function<bool(const std::string&)>& condition, int timeout_ms = kScreenWaitMs,
               bool escapes = false) const;
  bool WaitForText(std::string_view text, int timeout_ms = kScreenWaitMs) const;

  // Waits for the command to end; ExitStatus is its status then (-1 while
  // running, and when tmux missed it: tmux 3.3 sometimes does, so tests
  // that need the status had better have a shell print it).
  bool WaitForExit(int timeout_ms = kScreenWaitMs) const;
  bool Exited() const;
  int ExitStatus() const;

  // The command's process id (the pane's first process); 0 when it cannot
  // be found (never the shell's or tmux's own).
  int Pid() const;

  void Resize(int cols, int rows);

  // Ends the session and its server. Called by the destructor.
  void Kill();

  // Runs "tmux <args>" on this session's server; returns its output. A
  // call still running after kTmuxCallSeconds is killed, and the test
  // fails with a message.
  std::string Tmux(const std::string& args) const;

 private:
  std::string socket_;
  std::string config_dir_;
  std::string status_file_;
  bool started_ = false;
};

// Quotes a text for /bin/sh.
std::string ShellQuote(std::string_view text);

}  // namespace kelvo
