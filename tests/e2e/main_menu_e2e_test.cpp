#include <signal.h>

#include <fstream>
#include <iterator>

#include "e2e_fixture.h"
#include "support/dbase_reference.h"

namespace kelvo::test {
namespace {

class MainMenuEndToEnd : public EndToEndTest {};

TEST_F(MainMenuEndToEnd, MenuMovesAskesAndExitsRestoringTheTerminal) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  std::string screen = Screen();
  EXPECT_NE(screen.find("Refrigerants"), std::string::npos);
  EXPECT_NE(screen.find("Recovery Equipment"), std::string::npos);
  EXPECT_NE(screen.find("╘══"), std::string::npos);  // box drawing arrives as Unicode
  // Every data table was created in the data directory.
  EXPECT_TRUE(std::filesystem::exists(data_dir_ / "KVINVENT.DBF"));
  EXPECT_TRUE(std::filesystem::exists(data_dir_ / "KVUSAGE4.NDX"));

  // Arrows and a hot letter: "V" opens the vendor screen; Esc returns to the menu.
  session_->SendKeys({"Down", "Down", "Right"});
  session_->SendText("v");
  ASSERT_TRUE(WaitFor("Vendor Name:")) << Screen();
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Kelvo Manager Main Menu"));

  // Alt-H shows the main menu's help page; Esc closes it.
  session_->SendKeys({"M-h"});
  ASSERT_TRUE(WaitFor("keeps your refrigerant records")) << Screen();
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(
      session_->WaitFor([](const std::string& s) { return s.find("keeps your refrigerant") == std::string::npos; }));

  // Esc asks; No keeps the program running.
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Really want to exit the program?"));
  session_->SendText("n");
  ASSERT_TRUE(session_->WaitFor([](const std::string& s) {
    return s.find("Really want to exit") == std::string::npos && s.find("Kelvo Manager Main Menu") != std::string::npos;
  }));
  // The Esc button of the status bar asks the same; Yes ends the program.
  Click(24, 21);
  ASSERT_TRUE(WaitFor("Really want to exit the program?"));
  session_->SendText("y");
  ASSERT_TRUE(session_->WaitForExit()) << Screen();
  EXPECT_EQ(session_->ExitStatus(), 0);
  // Back on the normal screen with the exit page's text left readable.
  EXPECT_EQ(session_->Tmux("display-message -p -t main '#{alternate_on}#{mouse_any_flag}'"), "00\n");
  EXPECT_NE(Screen().find("Thank you for using Kelvo Manager."), std::string::npos) << Screen();
}

TEST_F(MainMenuEndToEnd, AltHShowsTheMainMenuHelpPage) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  std::string menu = Screen();
  session_->SendKeys({"M-h"});
  ASSERT_TRUE(WaitFor("keeps your refrigerant records")) << Screen();
  EXPECT_NE(Screen().find("File Utilities     archive, restore"), std::string::npos);
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(session_->WaitFor([&](const std::string& s) { return SameScreen(s, menu); })) << Screen();
}

TEST_F(MainMenuEndToEnd, MissingSupportFilesAreReportedAndNothingIsCreated) {
  TmuxSession::Options options;
  options.directory = data_dir_.string();
  options.env = {"KELVO_SUPPORT_DIR=" + (data_dir_ / "nowhere").string()};
  session_ = std::make_unique<TmuxSession>(ShellQuote(KELVO_BINARY), options);
  ASSERT_TRUE(session_->WaitForExit()) << Screen();
  EXPECT_NE(Screen().find("Support files not found"), std::string::npos) << Screen();
  EXPECT_FALSE(std::filesystem::exists(data_dir_ / "KVINVENT.DBF"));
  EXPECT_EQ(session_->Tmux("display-message -p -t main '#{alternate_on}#{mouse_any_flag}'"), "00\n");
}

TEST_F(MainMenuEndToEnd, SigtermShutsDownInOrder) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // The signal goes from the test itself: a tmux run-shell waits for ever
  // when the server goes away under it.
  const int pid = session_->Pid();
  ASSERT_GT(pid, 1) << "the program's process was not found";
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_TRUE(session_->WaitForExit()) << Screen();
  EXPECT_EQ(session_->Tmux("display-message -p -t main '#{alternate_on}#{mouse_any_flag}'"), "00\n");
}

// The cursor as tmux shows it: visible in a form in overwrite and insert
// mode alike (tmux's description never turns a hidden cursor on with the
// "very visible" request), and, hidden, parked on the highlighted menu
// item for screen readers.
TEST_F(MainMenuEndToEnd, CursorShowsInBothModesAndParksOnTheChoice) {
  ASSERT_NO_FATAL_FAILURE(StartProgram("tmux-256color"));
  auto cursor = [&] { return session_->Tmux("display-message -p -t main '#{cursor_flag} #{cursor_x},#{cursor_y}'"); };
  // "Refrigerants" is highlighted at row 5, column 16.
  EXPECT_EQ(cursor(), "0 15,4\n");
  session_->SendKeys({"Down"});
  ASSERT_TRUE(session_->WaitFor([&](const std::string&) { return cursor() == "0 15,6\n"; })) << cursor();

  session_->SendText("v");
  ASSERT_TRUE(WaitFor("Vendor Name:")) << Screen();
  EXPECT_EQ(cursor().substr(0, 2), "1 ");
  session_->SendKeys({"IC"});  // insert mode
  ASSERT_TRUE(session_->WaitFor([&](const std::string&) { return cursor().substr(0, 2) == "1 "; }));
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Kelvo Manager Main Menu"));
  EXPECT_EQ(cursor().substr(0, 2), "0 ");
  session_->SendText("v");
  ASSERT_TRUE(WaitFor("Vendor Name:")) << Screen();
  session_->SendText("Ab");
  ASSERT_TRUE(WaitFor("Ab"));
  EXPECT_EQ(cursor().substr(0, 2), "1 ") << "the name is typed with no cursor";
}

// The command line as on any Linux program: help and the version on
// standard output, an unknown option refused on standard error with status
// 2; none of them makes a file or a directory, wherever it is run.
TEST_F(MainMenuEndToEnd, HelpVersionAndUnknownOptionsCreateNothing) {
  struct Case {
    std::string args;
    int status;
    std::string out;  // in standard output
    std::string err;  // in standard error
  };
  const Case cases[] = {
      {"--help", 0, "Usage: kelvo [DATA-DIRECTORY] [/x]", ""},
      {"-h", 0, "Usage: kelvo", ""},
      {"--version", 0, "kelvo ", ""},
      {"data --help", 0, "Usage: kelvo", ""},
      {"-z", 2, "", "unknown option \"-z\""},
      {"--sample", 2, "", "Usage: kelvo"},
      {"/q", 2, "", "unknown switch"},
  };
  const std::filesystem::path err_file = data_dir_.parent_path() / (data_dir_.filename().string() + ".err");
  for (const Case& c : cases) {
    int status = -1;
    const std::string out = RunCommand("cd " + ShellQuote(data_dir_.string()) + " && " + ShellQuote(KELVO_BINARY) +
                                           " " + c.args + " 2>" + ShellQuote(err_file.string()) + " </dev/null",
                                       &status);
    std::ifstream in(err_file);
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, c.status) << c.args;
    EXPECT_NE(out.find(c.out), std::string::npos) << c.args << ": " << out;
    EXPECT_NE(err.find(c.err), std::string::npos) << c.args << ": " << err;
    if (c.status == 0) {
      EXPECT_EQ(err, "") << c.args;
    } else {
      EXPECT_EQ(out, "") << c.args;
    }
    EXPECT_TRUE(std::filesystem::is_empty(data_dir_)) << c.args;
  }
  std::filesystem::remove(err_file);
}

}  // namespace
}  // namespace kelvo::test
