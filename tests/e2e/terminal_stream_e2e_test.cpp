// What the program sends to the terminal, read from a pseudo-terminal of
// our own and from a real xterm under Xvfb: the Alt-key modes asked for and
// put back, terminfo padding never printed, Alt-H reaching the program in
// a default xterm.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "e2e_fixture.h"
#include "support/child_process.h"
#include "support/dbase_reference.h"

namespace kelvo::test {
namespace {

constexpr char kAltOn[] = "\x1b[?1036;1039s\x1b[?1036h\x1b[?1039h";
constexpr char kAltBack[] = "\x1b[?1036;1039r";

using Clock = std::chrono::steady_clock;

// The program on a pseudo-terminal of 80 x 25: everything it writes is kept.
class PtyProgram {
 public:
  PtyProgram(const std::filesystem::path& dir, const std::string& term) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      setenv("TERM", term.c_str(), 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      if (chdir(dir.c_str()) != 0) _exit(127);
      execl(KELVO_BINARY, KELVO_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PtyProgram() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  bool Started() const { return pid_ > 0; }
  // Reads until the output holds the text or the time is up; a silence
  // of the program (a loaded machine) is waited through.
  bool WaitFor(const std::string& text, int timeout_ms = kScreenWaitMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (output_.find(text) == std::string::npos) {
      if (Clock::now() > end) return false;
      ReadSome(50);
    }
    return true;
  }
  void Send(const std::string& bytes) {
    if (write(fd_, bytes.data(), bytes.size()) < 0) ADD_FAILURE() << "write to the terminal failed";
  }
  // Reads until the program ends; its exit status, or -1.
  int WaitForExit(int timeout_ms = kScreenWaitMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < end) {
      ReadSome(50);
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        while (ReadSome(50)) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
    }
    return -1;
  }
  const std::string& Output() const { return output_; }

 private:
  bool ReadSome(int wait_ms) {
    pollfd pfd{fd_, POLLIN, 0};
    if (poll(&pfd, 1, wait_ms) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) {
      // The terminal's other side is closed (the program ended): no busy
      // loop while a caller waits on.
      std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
      return false;
    }
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int fd_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string output_;
};

class TerminalStreamEndToEnd : public EndToEndTest {};

// The Alt modes are asked for before the first screen and put back at the
// end; on terminals whose descriptions carry padding (vt100, vt102) the
// padding is never printed as text.
TEST_F(TerminalStreamEndToEnd, AltModesSetAndResetAndNoPaddingPrinted) {
  for (const std::string term : {"xterm-256color", "vt100", "vt102"}) {
    std::filesystem::remove_all(data_dir_);
    std::filesystem::create_directories(data_dir_);
    PtyProgram program(data_dir_, term);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitFor("Program Configuration")) << term << ": " << program.Output();
    program.Send("\x1b");  // Esc on the first-run configuration ends the program
    EXPECT_EQ(program.WaitForExit(), 0) << term;
    const std::string& out = program.Output();
    const std::size_t on = out.find(kAltOn);
    const std::size_t screen = out.find("Program Configuration");
    const std::size_t back = out.rfind(kAltBack);
    ASSERT_NE(on, std::string::npos) << term;
    EXPECT_LT(on, screen) << term;
    ASSERT_NE(back, std::string::npos) << term;
    EXPECT_GT(back, screen) << term;
    EXPECT_EQ(out.find("$<"), std::string::npos) << term << ": padding printed as text";
  }
}

// A process with its standard output read through a pipe.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int* out_fd) {
  int pipe_fds[2] = {-1, -1};
  if (out_fd && pipe(pipe_fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    if (out_fd) {
      dup2(pipe_fds[1], STDOUT_FILENO);
      close(pipe_fds[0]);
      close(pipe_fds[1]);
    }
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) dup2(null_fd, STDERR_FILENO);
    for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  if (out_fd) {
    close(pipe_fds[1]);
    *out_fd = pipe_fds[0];
  }
  return pid;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WaitForFileText(const std::filesystem::path& path, const std::string& text, int timeout_ms = kScreenWaitMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (ReadFile(path).find(text) == std::string::npos) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// In a default xterm Alt-H would send the 8-bit "è"; while the program runs
// it arrives as Esc h and opens help. The keys are typed through the X
// server, as a user's are.
TEST_F(TerminalStreamEndToEnd, AltHOpensHelpInARealXterm) {
  int display_fd = -1;
  const pid_t xvfb =
      Spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {}, &display_fd);
  ASSERT_GT(xvfb, 0);
  ChildGuard xvfb_guard(xvfb);
  std::string display_number;
  {
    pollfd pfd{display_fd, POLLIN, 0};
    char c = 0;
    while (poll(&pfd, 1, kScreenWaitMs) > 0 && read(display_fd, &c, 1) == 1 && c != '\n') display_number += c;
    close(display_fd);
  }
  ASSERT_FALSE(display_number.empty()) << "Xvfb did not start";
  const std::string display = "DISPLAY=:" + display_number;
  const std::filesystem::path log = data_dir_.parent_path() / (data_dir_.filename().string() + ".xterm.log");
  const std::filesystem::path data = data_dir_ / "data";
  const pid_t xterm =
      Spawn({"xterm", "-geometry", "80x25", "-l", "-lf", log.string(), "-e", KELVO_BINARY, data.string()},
            {display, "LANG=C.UTF-8", "LC_ALL=C.UTF-8"}, nullptr);
  ASSERT_GT(xterm, 0);
  ChildGuard xterm_guard(xterm);
  EXPECT_TRUE(WaitForFileText(log, "Program Configuration")) << ReadFile(log);
  // xdotool's --sync waits for ever for a window that never comes.
  const std::string tool = "timeout " + std::to_string(kScreenWaitMs / 1000) + " env " + display + " xdotool ";
  const std::string window = RunCommand(tool + "search --sync --class xterm | head -1");
  ASSERT_FALSE(window.empty());
  RunCommand(tool + "windowfocus --sync " + window);
  RunCommand(tool + "key alt+h");
  EXPECT_TRUE(WaitForFileText(log, "closes help")) << "Alt-H did not open help";
  RunCommand(tool + "key Escape");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  RunCommand(tool + "key Escape");  // ends the program from the first-run configuration
  EXPECT_TRUE(xterm_guard.Wait(nullptr, kScreenWaitMs)) << "the program did not end";
  EXPECT_NE(ReadFile(log).find(kAltBack), std::string::npos);
  kill(xvfb, SIGTERM);
  xvfb_guard.Wait();
  std::filesystem::remove(log);
}

}  // namespace
}  // namespace kelvo::test
