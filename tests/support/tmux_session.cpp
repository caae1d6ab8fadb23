#include "tmux_session.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace kelvo {
namespace {

std::string RunShell(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int rc = pclose(pipe);
  if (status != nullptr) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return output;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

}  // namespace

std::string ShellQuote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += "'";
  return quoted;
}

bool TmuxSession::Available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const std::string& command, const Options& options) {
  static std::atomic<int> counter{0};
  socket_ = "kelvo-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);

  std::error_code ec;
  config_dir_ = (std::filesystem::temp_directory_path(ec) / socket_).string();
  std::filesystem::create_directories(config_dir_, ec);
  {
    std::ofstream config(config_dir_ + "/tmux.conf");
    config << "set -g status off\n"
              "set -g remain-on-exit on\n"
              "set -g default-terminal tmux-256color\n"
              "set -g history-limit 2000\n"
              "set -g escape-time 0\n";
  }

  std::string env = "TERM=" + ShellQuote(options.term);
  if (!options.locale.empty()) {
    env += " LANG=" + ShellQuote(options.locale) + " LC_ALL=" + ShellQuote(options.locale);
  }
  for (const auto& setting : options.env) env += " " + ShellQuote(setting);
  // The shell stays to write the command's exit status to a file: tmux
  // itself does not always learn the status of a pane that has died.
  status_file_ = config_dir_ + "/exit-status";
  const std::string inner = "env " + env + " " + command + "; echo $? > " + ShellQuote(status_file_);

  std::string args =
      "new-session -d -s main -x " + std::to_string(options.cols) + " -y " + std::to_string(options.rows);
  if (!options.directory.empty()) args += " -c " + ShellQuote(options.directory);
  args += " " + ShellQuote(inner);
  Tmux(args);
  started_ = !Trimmed(Tmux("list-sessions -F '#{session_name}'")).empty();
}

TmuxSession::~TmuxSession() { Kill(); }

std::string TmuxSession::Tmux(const std::string& args) const {
  // Every call has an end: a tmux client can wait for ever on a server
  // that is going away.
  int status = 0;
  std::string output = RunShell("timeout -k 5 " + std::to_string(kTmuxCallSeconds) + " env -u TMUX tmux -L " + socket_ +
                                    " -f " + ShellQuote(config_dir_ + "/tmux.conf") + " " + args + " 2>/dev/null",
                                &status);
  if (status == 124 || status == 137)
    ADD_FAILURE() << "tmux " << args << " did not end within " << kTmuxCallSeconds << " s";
  return output;
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  for (const auto& key : keys) Tmux("send-keys -t main " + ShellQuote(key));
}

void TmuxSession::SendText(std::string_view text) {
  if (!text.empty()) Tmux("send-keys -t main -l " + ShellQuote(text));
}

void TmuxSession::SendBytes(std::string_view bytes) {
  std::string args = "send-keys -t main -H";
  char hex[4];
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, " %02x", b);
    args += hex;
  }
  Tmux(args);
}

std::string TmuxSession::Capture(bool escapes, int history_lines) const {
  std::string args = "capture-pane -p -t main";
  if (escapes) args += " -e";
  if (history_lines > 0) args += " -S -" + std::to_string(history_lines);
  return Tmux(args);
}

std::vector<std::string> TmuxSession::CaptureLines() const {
  std::vector<std::string> lines;
  std::istringstream in(Capture());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool TmuxSession::WaitFor(const std::function<bool(const std::string&)>& condition, int timeout_ms,
                          bool escapes) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (condition(Capture(escapes))) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TmuxSession::WaitForText(std::string_view text, int timeout_ms) const {
  return WaitFor([&](const std::string& screen) { return screen.find(text) != std::string::npos; }, timeout_ms);
}

// "dead:status:signal" of the pane. tmux marks the pane dead when the
// terminal closes and learns the status a moment later.
static std::string PaneEnd(const TmuxSession& session) {
  return Trimmed(session.Tmux("display-message -p -t main '#{pane_dead}:#{pane_dead_status}:#{pane_dead_signal}'"));
}

bool TmuxSession::Exited() const { return PaneEnd(*this).rfind("1:", 0) == 0; }

bool TmuxSession::WaitForExit(int timeout_ms) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (Exited()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

int TmuxSession::ExitStatus() const {
  // The shell writes the status before the pane dies; should the file be
  // missing, tmux's own record of the pane's end, which it may learn late.
  {
    std::ifstream in(status_file_);
    int status = -1;
    if (in >> status) return status;
    if (!Exited()) return -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kScreenWaitMs);
  std::string end = PaneEnd(*this);
  while (end == "1::" && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(status_file_);
    int status = -1;
    if (in >> status) return status;
    end = PaneEnd(*this);
  }
  if (end.rfind("1:", 0) != 0 || end == "1::") return -1;
  const std::string status = end.substr(2, end.find(':', 2) - 2);
  if (!status.empty()) return std::atoi(status.c_str());
  // Ended by a signal.
  return 128 + std::atoi(end.substr(end.find(':', 2) + 1).c_str());
}

int TmuxSession::Pid() const {
  // The pane runs a shell that waits for the command: the command is its
  // child. A pid not found is 0, never a guess: a signal sent to 0 or to
  // the shell would reach the wrong processes.
  const int shell = std::atoi(Trimmed(Tmux("display-message -p -t main '#{pane_pid}'")).c_str());
  if (shell <= 1) return 0;
  const std::string child =
      Trimmed(RunShell("timeout 10 pgrep -P " + std::to_string(shell) + " 2>/dev/null | head -n 1"));
  const int pid = std::atoi(child.c_str());
  return pid > 1 ? pid : 0;
}

void TmuxSession::Resize(int cols, int rows) {
  Tmux("resize-window -t main -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

void TmuxSession::Kill() {
  if (!socket_.empty()) {
    // tmux leaves its socket file behind; remove it with the server.
    const std::string socket_path = Trimmed(Tmux("display-message -p '#{socket_path}'"));
    Tmux("kill-server");
    std::error_code ec;
    if (!socket_path.empty()) std::filesystem::remove(socket_path, ec);
    std::filesystem::remove_all(config_dir_, ec);
    socket_.clear();
  }
  started_ = false;
}

}  // namespace kelvo
