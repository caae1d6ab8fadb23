// End-to-end runs of the real program in a real terminal (tmux) in a fresh
// data directory; the screen is read back from the terminal.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/headless_fixture.h"
#include "support/independent_readers.h"
#include "support/tmux_session.h"

namespace kelvo::test {

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TmuxSession::Available()) << "tmux is not installed";
    data_dir_ = MakeTempDir("kelvo-e2e");
  }
  void TearDown() override {
    session_.reset();
    std::error_code ec;
    std::filesystem::remove_all(data_dir_, ec);
  }
  // Starts the program and waits for the main menu. A fresh data directory
  // opens the configuration first, which is saved as it comes.
  void StartProgram(const std::string& term = "xterm-256color") {
    ASSERT_NO_FATAL_FAILURE(StartSession(term));
    ASSERT_NO_FATAL_FAILURE(WaitForMainMenu());
  }
  // Waits for the main menu of a program just started; the configuration
  // a fresh data directory opens first is saved as it comes.
  void WaitForMainMenu() {
    ASSERT_TRUE(session_->WaitFor([](const std::string& s) {
      return s.find("Kelvo Manager Main Menu") != std::string::npos ||
             s.find("Program Configuration") != std::string::npos;
    })) << session_->Capture();
    if (session_->Capture().find("Program Configuration") != std::string::npos) session_->SendKeys({"F10"});
    ASSERT_TRUE(session_->WaitForText("Kelvo Manager Main Menu")) << session_->Capture();
  }
  // Starts the program and returns at once.
  void StartSession(const std::string& term = "xterm-256color") {
    TmuxSession::Options options;
    options.directory = data_dir_.string();
    options.term = term;
    session_ = std::make_unique<TmuxSession>(ShellQuote(KELVO_BINARY), options);
    ASSERT_TRUE(session_->Started());
  }
  // A left click on a cell as an xterm SGR mouse report: press, then release.
  void Click(int row, int col) {
    std::string at = std::to_string(col) + ";" + std::to_string(row);
    session_->SendBytes("\x1b[<0;" + at + "M");
    session_->SendBytes("\x1b[<0;" + at + "m");
  }
  std::string Screen() const { return session_->Capture(); }
  // A screen as it is compared with another taken earlier: the clock at
  // the first line's end may have moved on meanwhile.
  static std::string WithoutClock(const std::string& screen) {
    const std::size_t line_end = std::min(screen.find('\n'), screen.size());
    std::string first = screen.substr(0, line_end);
    auto trim = [&first] {
      while (!first.empty() && first.back() == ' ') first.pop_back();
    };
    trim();
    if (first.size() >= 2 && (first.ends_with("am") || first.ends_with("pm"))) {
      first.resize(first.size() - 2);
      trim();
      while (!first.empty() && (std::isdigit(static_cast<unsigned char>(first.back())) || first.back() == ':'))
        first.pop_back();
    }
    trim();
    return first + screen.substr(line_end);
  }
  bool SameScreen(const std::string& a, const std::string& b) const { return WithoutClock(a) == WithoutClock(b); }
  // Opens a main-menu item by its hot letter and waits for the screen.
  void Open(const std::string& letter, const std::string& title) {
    session_->SendText(letter);
    ASSERT_TRUE(WaitFor(title)) << Screen();
  }
  // F10 on an entry screen in Add mode, then Esc back to the main menu.
  void SaveAndLeave() {
    session_->SendKeys({"F10"});
    ASSERT_TRUE(WaitFor("  Add   ")) << Screen();
    session_->SendKeys({"Escape"});
    ASSERT_TRUE(WaitFor("Kelvo Manager Main Menu")) << Screen();
  }
  // Types MM-DD-YYYY into a date field; the cursor moves on after it.
  void TypeDate(const std::string& date) {
    session_->SendText(date.substr(0, 2) + date.substr(3, 2) + date.substr(6, 4));
  }
  // A table's live records and an index's entries of the data directory,
  // as the independent dBASE readers see them.
  std::vector<std::vector<std::string>> Records(const std::string& file) {
    std::string error;
    auto records = PythonDbfRecords((data_dir_ / file).string(), error);
    EXPECT_TRUE(error.empty()) << error;
    return records;
  }
  std::vector<std::pair<std::string, int>> Keys(const std::string& file) {
    std::string error;
    auto keys = PerlIndexEntries((data_dir_ / file).string(), error);
    EXPECT_TRUE(error.empty()) << error;
    return keys;
  }
  bool WaitFor(std::string_view text, int timeout_ms = kScreenWaitMs) {
    return session_->WaitForText(text, timeout_ms);
  }

  std::filesystem::path data_dir_;
  std::unique_ptr<TmuxSession> session_;
};

}  // namespace kelvo::test
