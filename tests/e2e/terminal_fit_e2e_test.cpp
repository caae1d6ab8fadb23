// The program in the terminals people have: an 80x24 window, a terminal
// too small, TERM=dumb, Ctrl-Z and fg, 8 colours, a locale without UTF-8,
// the exit page, the umask, and refused starts with output redirected.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e_fixture.h"

namespace kelvo::test {
namespace {

class TerminalFitEndToEnd : public EndToEndTest {
 protected:
  // Starts a shell command line in the data directory (the program is
  // $KELVO there).
  void StartShell(const std::string& script, TmuxSession::Options options = {}) {
    options.directory = data_dir_.string();
    options.env.push_back(std::string("KELVO=") + KELVO_BINARY);
    session_ = std::make_unique<TmuxSession>("sh -c " + ShellQuote(script), options);
    ASSERT_TRUE(session_->Started());
  }
  void StartAt(int cols, int rows, TmuxSession::Options options = {}) {
    options.cols = cols;
    options.rows = rows;
    ASSERT_NO_FATAL_FAILURE(StartShell("\"$KELVO\"", options));
    ASSERT_NO_FATAL_FAILURE(WaitForMainMenu());
  }
  std::string Line(int row) const {
    const auto lines = session_->CaptureLines();
    return row >= 1 && static_cast<std::size_t>(row) <= lines.size() ? lines[row - 1] : "";
  }
  bool WaitGone(std::string_view text) {
    return session_->WaitFor([&](const std::string& s) { return s.find(text) == std::string::npos; });
  }
  void ExitProgram() {
    session_->SendKeys({"Escape"});
    ASSERT_TRUE(WaitFor("Really want to exit the program?")) << Screen();
    session_->SendText("y");
    ASSERT_TRUE(session_->WaitForExit()) << Screen();
  }
};

TEST_F(TerminalFitEndToEnd, At80x24EverythingIsShownAndClicksLandWhereDrawn) {
  ASSERT_NO_FATAL_FAILURE(StartAt(80, 24));
  // Main menu: only the buttons' shadows (row 25) are folded away.
  EXPECT_EQ(session_->CaptureLines().size(), 24u);
  EXPECT_NE(Line(1).find("Kelvo Manager Main Menu"), std::string::npos) << Screen();
  EXPECT_EQ(Line(23).rfind("╘═", 0), 0u) << Screen();
  EXPECT_NE(Line(24).find("Alt H"), std::string::npos) << Screen();
  EXPECT_NE(Line(24).find("Exit"), std::string::npos) << Screen();

  Click(24, 5);  // Alt H button
  ASSERT_TRUE(WaitFor("keeps your refrigerant records")) << Screen();
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitGone("keeps your refrigerant records")) << Screen();
  Click(24, 21);  // Esc button: the question, answered No
  ASSERT_TRUE(WaitFor("Really want to exit the program?")) << Screen();
  session_->SendText("n");
  ASSERT_TRUE(WaitGone("Really want to exit")) << Screen();

  // A form: its row 25 holds key hints, so the frame's bottom line goes
  // and the status bar moves up one row.
  session_->SendText("r");
  ASSERT_TRUE(WaitFor("Refrigerant Type:")) << Screen();
  EXPECT_NE(Line(23).find("Alt H"), std::string::npos) << Screen();
  EXPECT_NE(Line(24).find("F10 Save"), std::string::npos) << Screen();
  EXPECT_NE(Line(1).find("Refrigerants"), std::string::npos) << Screen();
  // A message box over the form.
  session_->SendKeys({"F10"});
  ASSERT_TRUE(WaitFor("Press any key")) << Screen();
  session_->SendKeys({"Enter"});
  ASSERT_TRUE(WaitGone("Press any key")) << Screen();
  // The Esc button, clicked where it is drawn now (terminal row 23).
  Click(23, 21);
  ASSERT_TRUE(WaitFor("Kelvo Manager Main Menu")) << Screen();
  EXPECT_EQ(Line(23).rfind("╘═", 0), 0u) << Screen();
  ASSERT_NO_FATAL_FAILURE(ExitProgram());
  EXPECT_EQ(session_->ExitStatus(), 0);
}

TEST_F(TerminalFitEndToEnd, KeysBehindTheTooSmallNoticeAreIgnored) {
  ASSERT_NO_FATAL_FAILURE(StartAt(80, 25));
  session_->Resize(80, 20);
  ASSERT_TRUE(WaitFor("Please enlarge the window.")) << Screen();
  // Esc, y would end the program; r would open a screen.
  session_->SendKeys({"Escape"});
  session_->SendText("yr");
  session_->SendKeys({"Escape", "F10"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  session_->Resize(80, 25);
  ASSERT_TRUE(WaitFor("Kelvo Manager Main Menu")) << Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(session_->Exited());
  EXPECT_EQ(Screen().find("Really want to exit"), std::string::npos) << Screen();
  EXPECT_EQ(Screen().find("Refrigerant Type:"), std::string::npos) << Screen();
  ASSERT_NO_FATAL_FAILURE(ExitProgram());
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(TerminalFitEndToEnd, DumbTerminalIsRefusedOnStandardErrorAndNothingIsCreated) {
  TmuxSession::Options options;
  options.term = "dumb";
  ASSERT_NO_FATAL_FAILURE(StartShell("\"$KELVO\" 2> err.txt; echo STATUS=$?", options));
  ASSERT_TRUE(session_->WaitForExit()) << Screen();
  EXPECT_NE(session_->Capture(false, 50).find("STATUS=1"), std::string::npos) << session_->Capture(false, 50);
  EXPECT_NE(
      ReadText(data_dir_ / "err.txt").find("This terminal cannot run KELVO: cannot use the terminal type \"dumb\""),
      std::string::npos)
      << ReadText(data_dir_ / "err.txt");
  for (const auto& entry : std::filesystem::directory_iterator(data_dir_)) {
    EXPECT_EQ(entry.path().filename(), "err.txt");
  }
}

TEST_F(TerminalFitEndToEnd, RefusedStartsSayWhyOnStandardError) {
  // Standard output redirected: no terminal to run on, and nothing made.
  ASSERT_NO_FATAL_FAILURE(StartShell("\"$KELVO\" > out.txt; echo STATUS=$?"));
  ASSERT_TRUE(session_->WaitForExit()) << Screen();
  const std::string shown = session_->Capture(false, 50);
  EXPECT_NE(shown.find("STATUS=1"), std::string::npos) << shown;
  EXPECT_NE(shown.find("standard input and output must be a terminal"), std::string::npos) << shown;
  EXPECT_EQ(std::filesystem::file_size(data_dir_ / "out.txt"), 0u);
  EXPECT_FALSE(std::filesystem::exists(data_dir_ / "KELVO.LCK"));
}

TEST_F(TerminalFitEndToEnd, CtrlZAndFgGiveBackTheScreenAndTheHiddenCursor) {
  ASSERT_NO_FATAL_FAILURE(StartShell("PS1='ready> '; export PS1; exec bash --norc --noprofile -i"));
  ASSERT_TRUE(WaitFor("ready>")) << Screen();
  session_->SendText("\"$KELVO\"\n");
  ASSERT_NO_FATAL_FAILURE(WaitForMainMenu());
  const std::string menu = Screen();
  EXPECT_EQ(session_->Tmux("display-message -p -t main '#{cursor_flag}#{alternate_on}'"), "01\n");
  session_->SendKeys({"C-z"});
  ASSERT_TRUE(WaitFor("Stopped")) << Screen();
  EXPECT_EQ(session_->Tmux("display-message -p -t main '#{cursor_flag}#{alternate_on}'"), "10\n");
  session_->SendText("fg\n");
  ASSERT_TRUE(session_->WaitFor([&](const std::string& s) { return SameScreen(s, menu); })) << Screen();
  EXPECT_EQ(session_->Tmux("display-message -p -t main '#{cursor_flag}#{alternate_on}'"), "01\n");
  // Keys work as before.
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Really want to exit the program?")) << Screen();
  session_->SendText("y");
  ASSERT_TRUE(WaitFor("Thank you for using Kelvo Manager.")) << Screen();
}

TEST_F(TerminalFitEndToEnd, ExitPageKeepsItsColoursAndNamesTheDataDirectory) {
  ASSERT_NO_FATAL_FAILURE(StartShell("umask 002; \"$KELVO\"; echo STATUS=$?"));
  ASSERT_NO_FATAL_FAILURE(WaitForMainMenu());
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Really want to exit the program?")) << Screen();
  session_->SendText("y");
  ASSERT_TRUE(WaitFor("STATUS=0")) << Screen();
  const std::string page = session_->Capture(false, 50);
  EXPECT_NE(page.find("Thank you for using Kelvo Manager."), std::string::npos) << page;
  EXPECT_NE(page.find("(KV*ARC.DBF) too."), std::string::npos) << page;
  const std::string directory = std::filesystem::canonical(data_dir_).string();
  EXPECT_NE(page.find("Data directory: " + directory), std::string::npos) << page;
  // Black on cyan, as painted.
  const std::string coloured = session_->Tmux("capture-pane -p -e -t main -S -50");
  EXPECT_NE(coloured.find("46m"), std::string::npos) << coloured;
  // Files were made with the umask's permissions (group may write).
  for (const char* name : {"KVINVENT.DBF", "KVINVEN1.NDX"}) {
    struct stat st {};
    ASSERT_EQ(stat((data_dir_ / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0777, 0664u) << name;
  }
}

TEST_F(TerminalFitEndToEnd, AsciiLocaleAndEightColours) {
  TmuxSession::Options options;
  options.locale = "C";
  options.term = "screen";
  ASSERT_NO_FATAL_FAILURE(StartShell("\"$KELVO\"; echo STATUS=$?", options));
  ASSERT_NO_FATAL_FAILURE(WaitForMainMenu());
  // Frames through the terminal's line drawing; no "#" for the shadows.
  EXPECT_NE(Screen().find("Alt H"), std::string::npos);
  EXPECT_EQ(Screen().find('#'), std::string::npos) << Screen();
  // The buttons' grey face: black on light grey rather than white on black.
  const std::string coloured = session_->Capture(true);
  const std::size_t button = coloured.find(" Alt H ");
  ASSERT_NE(button, std::string::npos);
  EXPECT_NE(coloured.rfind("47m", button), std::string::npos) << coloured.substr(button - 40, 60);
  ASSERT_NO_FATAL_FAILURE(ExitProgram());
  ASSERT_TRUE(WaitFor("STATUS=0")) << Screen();
  // The exit page in ASCII: frames of "+=|", no UTF-8 bytes.
  const std::string page = session_->Capture(false, 50);
  EXPECT_NE(page.find("+====="), std::string::npos) << page;
  EXPECT_EQ(page.find("╔"), std::string::npos) << page;
}

}  // namespace
}  // namespace kelvo::test
