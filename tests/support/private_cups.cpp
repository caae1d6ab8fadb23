#include "support/private_cups.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/child_process.h"
#include "support/headless_fixture.h"

extern char** environ;

namespace kelvo::test {
namespace {

// The CUPS programs live in the system directories, which a test's PATH
// may lack.
std::string FindProgram(const std::string& name) {
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin", "/usr/local/sbin", "/usr/local/bin"}) {
    std::string path = std::string(dir) + "/" + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

pid_t Spawn(const std::string& path, const std::vector<std::string>& args, const std::string& output) {
  std::vector<std::string> argv_text = {path};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

bool SocketAnswers(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

int RunCommand(const std::string& program, const std::vector<std::string>& args) {
  std::string path = FindProgram(program);
  if (path.empty()) return -1;
  pid_t pid = Spawn(path, args, "/dev/null");
  if (pid < 0) return -1;
  int status = 0;
  if (!WaitForChild(pid, &status)) {
    ADD_FAILURE() << program << " did not end within " << kChildWaitMs / 1000 << " s";
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

PrivateCups::PrivateCups() {
  std::string cupsd = FindProgram("cupsd");
  if (cupsd.empty()) {
    error_ = "cupsd is not installed (scripts/install-deps.sh --test installs it)";
    return;
  }
  dir_ = MakeTempDir("kelvo-cups");
  for (const char* sub : {"conf", "spool", "state", "cache", "tmp", "log"}) {
    std::filesystem::create_directories(dir_ / sub);
  }
  socket_ = (dir_ / "cups.sock").string();
  {
    std::ofstream conf(dir_ / "conf" / "cupsd.conf");
    conf << "Listen " << socket_ << "\n"
         << "LogLevel warn\n"
            "PreserveJobFiles Yes\n"
            "PreserveJobHistory Yes\n"
            "Browsing No\n"
            "WebInterface No\n"
            "DefaultAuthType None\n"
            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
  }
  {
    std::ofstream files(dir_ / "conf" / "cups-files.conf");
    files << "ServerRoot " << (dir_ / "conf").string() << "\n"
          << "RequestRoot " << (dir_ / "spool").string() << "\n"
          << "StateDir " << (dir_ / "state").string() << "\n"
          << "CacheDir " << (dir_ / "cache").string() << "\n"
          << "TempDir " << (dir_ / "tmp").string() << "\n"
          << "ErrorLog " << (dir_ / "log" / "error_log").string() << "\n"
          << "AccessLog " << (dir_ / "log" / "access_log").string() << "\n"
          << "PageLog " << (dir_ / "log" / "page_log").string() << "\n"
          << "FileDevice Yes\n";
  }
  pid_ = Spawn(
      cupsd, {"-f", "-c", (dir_ / "conf" / "cupsd.conf").string(), "-s", (dir_ / "conf" / "cups-files.conf").string()},
      (dir_ / "log" / "stdout").string());
  if (pid_ < 0) {
    error_ = "cupsd could not be started";
    return;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kChildWaitMs);
  while (!SocketAnswers(socket_)) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error_ = "cupsd ended at start: " + ReadAll(dir_ / "log" / "stdout") + ReadAll(dir_ / "log" / "error_log");
      return;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      error_ = "cupsd did not answer on its socket";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (const char* old = std::getenv("CUPS_SERVER")) {
    had_old_server_ = true;
    old_server_ = old;
  }
  setenv("CUPS_SERVER", socket_.c_str(), 1);
}

PrivateCups::~PrivateCups() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    WaitForChild(pid_);
  }
  if (had_old_server_) {
    setenv("CUPS_SERVER", old_server_.c_str(), 1);
  } else {
    unsetenv("CUPS_SERVER");
  }
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

bool PrivateCups::RunClient(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"-h", socket_};
  all.insert(all.end(), args.begin(), args.end());
  return RunCommand(program, all) == 0;
}

bool PrivateCups::AddRawQueue(const std::string& name) {
  return RunClient("lpadmin", {"-p", name, "-E", "-v", "file:///dev/null"});
}
bool PrivateCups::Stop(const std::string& queue) { return RunClient("cupsdisable", {queue}); }
bool PrivateCups::Start(const std::string& queue) { return RunClient("cupsenable", {queue}); }
bool PrivateCups::Reject(const std::string& queue) { return RunClient("cupsreject", {queue}); }
bool PrivateCups::Accept(const std::string& queue) { return RunClient("cupsaccept", {queue}); }

std::vector<std::filesystem::path> PrivateCups::JobFiles() const {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "spool", ec)) {
    std::string name = entry.path().filename().string();
    if (name.size() > 1 && name[0] == 'd') files.push_back(entry.path());
  }
  // d<job>-<document>, the job number zero-padded: names sort by age.
  std::sort(files.begin(), files.end());
  return files;
}

std::string PrivateCups::NewestJobData() const {
  auto files = JobFiles();
  return files.empty() ? std::string() : ReadAll(files.back());
}

}  // namespace kelvo::test
