// The terminal console as a user meets it: the check tool
// bench_terminal_echo runs in tmux, keys go in as tmux sends them, and the
// screen is read back from tmux.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/headless_fixture.h"
#include "support/tmux_session.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

std::string EchoBinary() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path tool = exe.parent_path() / ".." / "bench" / "bench_terminal_echo";
  if (!fs::exists(tool, ec)) return {};
  return fs::canonical(tool, ec).string();
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class TerminalE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TmuxSession::Available()) << "tmux is not installed";
    tool_ = EchoBinary();
    ASSERT_FALSE(tool_.empty()) << "bench_terminal_echo is not built";
    // One directory per test, made and removed whole (the names of
    // parameterised tests hold a "/", which would make a nested one).
    dir_ = test::MakeTempDir("kelvo-term");
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  std::unique_ptr<TmuxSession> StartTool(TmuxSession::Options options = {}, const std::string& args = "") {
    options.directory = dir_.string();
    // In a sanitizer build the leak check at the tool's exit cannot stop
    // the process's threads once its terminal is gone and spins for ever:
    // the tool is checked for leaks elsewhere, not here.
    auto session = std::make_unique<TmuxSession>("ASAN_OPTIONS=detect_leaks=0 " + ShellQuote(tool_) + args, options);
    EXPECT_TRUE(session->Started());
    return session;
  }

  // Waits until the tool shows code as the n-th key.
  static bool WaitForKey(const TmuxSession& session, int n, int code) {
    const std::string line = "\nKEY #" + std::to_string(n) + ": " + std::to_string(code) + "\n";
    return session.WaitFor([&](const std::string& screen) { return screen.find(line) != std::string::npos; });
  }

  std::string tool_;
  fs::path dir_;
};

TEST_F(TerminalE2e, ShowsBoxDrawingGlyphsAndAccentedLetters) {
  auto session = StartTool();
  ASSERT_TRUE(session->WaitForText("KELVO terminal echo")) << session->Capture();
  const auto lines = session->CaptureLines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[1].rfind("╔══════", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("═╗"), std::string::npos);
  EXPECT_EQ(lines[2].rfind("║ ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3].rfind("╟───", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4].rfind("║ éäöÜ£½░▒▓█▄▀αßπΣµΩ∞±÷°√²", 0), 0u) << lines[4];
  EXPECT_EQ(lines[5].rfind("╚═══", 0), 0u) << lines[5];
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[24].substr(lines[24].size() - 3), "■") << lines[24];  // bottom-right cell

  // PC colours: title white on blue (bright white 97 / 15 on blue 44 / 4).
  const std::string coloured = session->Capture(true);
  EXPECT_NE(coloured.find("\x1b[97m\x1b[44mKELVO"), std::string::npos) << coloured.substr(0, 200);
}

TEST_F(TerminalE2e, KeysArriveAsPcKeyCodes) {
  auto session = StartTool();
  ASSERT_TRUE(session->WaitForText("KEY #0"));
  struct Case {
    const char* tmux_key;
    int code;
  };
  const Case cases[] = {
      {"F1", -59},    {"F2", -60},       {"F4", -62},       {"F5", -63},      {"F7", -65},    {"F8", -66},
      {"F9", -67},    {"F10", -68},      {"Home", -71},     {"Up", -72},      {"PPage", -73}, {"Left", -75},
      {"Right", -77}, {"End", -79},      {"Down", -80},     {"NPage", -81},   {"IC", -82},    {"DC", -83},
      {"BTab", -15},  {"C-PPage", -132}, {"C-NPage", -118}, {"C-Left", -115}, {"M-h", -35},   {"M-p", -25},
      {"M-t", -20},   {"Enter", 13},     {"Escape", 27},    {"Tab", 9},       {"BSpace", 8},  {"x", 'x'},
  };
  int n = 0;
  for (const auto& c : cases) {
    session->SendKeys({c.tmux_key});
    ++n;
    EXPECT_TRUE(WaitForKey(*session, n, c.code)) << c.tmux_key << "\n" << session->Capture();
  }
  // Typed text in UTF-8 becomes the PC character set; what it lacks is dropped.
  session->SendText("é");
  EXPECT_TRUE(WaitForKey(*session, ++n, 130)) << session->Capture();
  session->SendText("€");
  session->SendText("╔");
  EXPECT_TRUE(WaitForKey(*session, ++n, 201)) << session->Capture();
}

TEST_F(TerminalE2e, MouseButtonHeldUntilReleased) {
  auto session = StartTool();
  ASSERT_TRUE(session->WaitForText("MOUSE yes"));
  session->SendText("\x1b[<0;10;5M");  // left press at row 5, column 10
  EXPECT_TRUE(session->WaitForText("b=1 r=5 c=10 presses L=1 R=0")) << session->Capture();
  session->SendText("\x1b[<32;12;6M");  // dragged
  EXPECT_TRUE(session->WaitForText("b=1 r=6 c=12")) << session->Capture();
  session->SendText("\x1b[<0;12;6m");
  EXPECT_TRUE(session->WaitForText("b=0 r=6 c=12 presses L=1")) << session->Capture();
  // A right click whose press and release arrive together is still seen
  // held once, and counted.
  session->SendText("\x1b[<2;3;4M\x1b[<2;3;4m");
  EXPECT_TRUE(session->WaitForText("presses L=1 R=1")) << session->Capture();
}

TEST_F(TerminalE2e, NoMouseWhenNotWanted) {
  auto session = StartTool({}, " --no-mouse");
  ASSERT_TRUE(session->WaitForText("MOUSE no")) << session->Capture();
  EXPECT_EQ(session->Tmux("display-message -p -t main '#{mouse_any_flag}'"), "0\n");
}

// How the tool is ended, and what the shell sees after it.
struct EndCase {
  const char* name;
  const char* tmux_key;  // or nullptr: a signal sent with kill
  int signal;
  const char* message;  // printed by the tool after it gave the terminal back
  int status;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class TerminalRestored : public TerminalE2e, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TerminalRestored, AfterEveryWayOfEnding) {
  const EndCase& c = GetParam();
  // The shell catches SIGINT (its child still gets the default) so that
  // Ctrl-C, which goes to both, leaves the shell running to report.
  const std::string script = "trap : INT; stty -g > before; ASAN_OPTIONS=detect_leaks=0 " + ShellQuote(tool_) +
                             "; echo EXIT=$?; stty -g > after; sleep 30";
  TmuxSession::Options options;
  options.directory = dir_.string();
  TmuxSession session("sh -c " + ShellQuote(script), options);
  ASSERT_TRUE(session.WaitForText("KELVO terminal echo")) << session.Capture();
  EXPECT_EQ(session.Tmux("display-message -p -t main '#{alternate_on}#{mouse_sgr_flag}'"), "11\n");

  if (c.tmux_key) {
    session.SendKeys({c.tmux_key});
  } else {
    const std::string children =
        ReadFile("/proc/" + std::to_string(session.Pid()) + "/task/" + std::to_string(session.Pid()) + "/children");
    const int pid = std::atoi(children.c_str());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, c.signal), 0);
  }
  const std::string exit_line = "EXIT=" + std::to_string(c.status);
  ASSERT_TRUE(session.WaitFor([&](const std::string&) {
    return session.Capture(false, 50).find(exit_line) != std::string::npos;
  })) << session.Capture(false, 50);
  if (c.message[0]) {
    EXPECT_NE(session.Capture(false, 50).find(c.message), std::string::npos);
  }

  // Same terminal modes as before, main screen back, mouse reports off.
  EXPECT_EQ(ReadFile(dir_ / "before"), ReadFile(dir_ / "after"));
  EXPECT_FALSE(ReadFile(dir_ / "after").empty());
  EXPECT_EQ(session.Tmux("display-message -p -t main "
                         "'#{alternate_on}#{mouse_sgr_flag}#{mouse_button_flag}#{cursor_flag}'"),
            "0001\n");
}

INSTANTIATE_TEST_SUITE_P(Ends, TerminalRestored,
                         ::testing::Values(EndCase{"Quit", "C-q", 0, "done after", 0},
                                           EndCase{"CtrlC", "C-c", 0, "orderly shut-down after signal 2", 0},
                                           EndCase{"Sigterm", nullptr, SIGTERM, "orderly shut-down after signal 15", 0},
                                           EndCase{"Sighup", nullptr, SIGHUP, "orderly shut-down after signal 1", 0},
                                           EndCase{"Abort", "C-k", 0, "", 128 + SIGABRT},
                                           EndCase{"Segfault", nullptr, SIGSEGV, "", 128 + SIGSEGV}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(TerminalE2e, SmallTerminalShowsNoticeUntilEnlarged) {
  TmuxSession::Options options;
  options.cols = 60;
  options.rows = 20;
  auto session = StartTool(options);
  ASSERT_TRUE(session->WaitForText("at least 80 x 24")) << session->Capture();
  EXPECT_TRUE(session->WaitForText("This one is 60 x 20"));
  session->SendKeys({"F1"});  // keys typed while the notice shows are ignored
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  session->Resize(100, 30);
  ASSERT_TRUE(session->WaitForText("KELVO terminal echo")) << session->Capture();
  session->SendKeys({"F2"});
  EXPECT_TRUE(WaitForKey(*session, 1, -60)) << session->Capture();
  const auto lines = session->CaptureLines();
  ASSERT_GE(lines.size(), 25u);
  EXPECT_EQ(lines[1].rfind("╔═══", 0), 0u);  // top left of the larger terminal
  session->Resize(79, 24);
  EXPECT_TRUE(session->WaitForText("This one is 79 x 24")) << session->Capture();
  // 80 x 24 shows the screen, one row folded away: the tool's rows 1, 23
  // and 25 hold text, so its blank row 24 goes and row 25 shows on the
  // terminal's last row.
  session->Resize(80, 24);
  EXPECT_TRUE(session->WaitForText("KELVO terminal echo")) << session->Capture();
  EXPECT_TRUE(session->WaitForText("Ctrl-Q quit")) << session->Capture();
  EXPECT_EQ(session->CaptureLines().size(), 24u);
  EXPECT_EQ(session->CaptureLines()[23].rfind("Ctrl-Q quit", 0), 0u) << session->Capture();
  // A click on the terminal's last row lands on screen row 25.
  session->SendText("\x1b[<0;10;24M\x1b[<0;10;24m");
  EXPECT_TRUE(session->WaitForText("r=25 c=10")) << session->Capture();
}

TEST_F(TerminalE2e, SplitEscapeSequenceWaitsForTheEscDelay) {
  struct Case {
    const char* escdelay;  // nullptr: the default
    int gap_ms;            // between the Esc and the rest of the arrow
    std::vector<int> keys;
  };
  const Case cases[] = {
      // The default delays are in the headless tests; here the gaps are
      // kept far from the delay, since each tmux call takes its own time.
      {"5000", 200, {-80}},          // a delay for a slow link: still Down
      {"10", 2000, {27, '[', 'B'}},  // too short a delay: Esc and two keys
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escdelay ? c.escdelay : "default");
    TmuxSession::Options options;
    if (c.escdelay) options.env.push_back(std::string("ESCDELAY=") + c.escdelay);
    auto session = StartTool(options);
    ASSERT_TRUE(session->WaitForText("KEY #0")) << session->Capture();
    session->SendBytes("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(c.gap_ms));
    session->SendBytes("[B");
    session->SendKeys({"x"});
    std::string last = "\nLAST:";
    for (int key : c.keys) last += " " + std::to_string(key);
    last += " 120\n";  // the x
    EXPECT_TRUE(session->WaitForText(last)) << last << session->Capture();
    session->SendKeys({"C-q"});
    EXPECT_TRUE(session->WaitForExit());
  }
}

TEST_F(TerminalE2e, OtherTerminalsAndLocales) {
  struct Case {
    const char* term;
    const char* locale;
    std::vector<std::string> env;
    const char* label;  // COLOUR or MONO
  };
  const Case cases[] = {
      {"linux", "C.UTF-8", {}, "COLOUR"},  // 8 colours
      {"screen", "C.UTF-8", {}, "COLOUR"},
      {"xterm-256color", "C", {}, "COLOUR"},  // no UTF-8: line-drawing set
      {"xterm-256color", "C.UTF-8", {"NO_COLOR=1"}, "MONO"},
      {"vt100", "C.UTF-8", {}, "MONO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + c.locale);
    TmuxSession::Options options;
    options.term = c.term;
    options.locale = c.locale;
    options.env = c.env;
    auto session = StartTool(options);
    ASSERT_TRUE(session->WaitForText("KELVO terminal echo")) << session->Capture();
    EXPECT_NE(session->Capture().find(c.label), std::string::npos);
    session->SendKeys({"F10"});
    session->SendText("é");
    EXPECT_TRUE(session->WaitForText("LAST: -68 130")) << session->Capture();
    session->SendKeys({"C-q"});
    EXPECT_TRUE(session->WaitForExit()) << session->Capture();
    EXPECT_NE(session->Capture(false, 50).find("terminal_echo: done after 3 keys"), std::string::npos)
        << session->Capture(false, 50);
  }
}

}  // namespace
}  // namespace kelvo
