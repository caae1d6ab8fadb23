// Start-up with an empty configuration table forces the configuration
// screen (Esc ends the program, F10 goes on to the main menu); Program
// Settings from the main menu reloads the report settings.
#include <gtest/gtest.h>

#include "core/error_cell.h"
#include "core/text.h"
#include "data_screens/maintenance/session.h"
#include "data_screens/report/report_settings.h"
#include "datastore/catalogue.h"
#include "screen/input.h"
#include "settings/printers.h"
#include "shell/app/entry_modules.h"
#include "shell/app/startup.h"
#include "support/screen_fixture.h"

namespace kelvo {
namespace {

class FirstRunTest : public test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    BeginSession();
  }
  void TearDown() override {
    CurrentReportSettings() = ReportSettings{};
    ScreenTest::TearDown();
  }
  StartupOutcome Start() {
    return RunStartup([this](const std::string& line) { console_lines_.push_back(line); });
  }
  ::testing::AssertionResult Showing(std::string_view text) { return OnScreen(text); }
  std::vector<std::string> console_lines_;
};

TEST_F(FirstRunTest, EscOnTheForcedConfigurationEndsTheProgram) {
  console_
      .Then([&] {
        EXPECT_TRUE(Showing("Program Configuration"));
        EXPECT_EQ(Text(24, 28, 9), "Exit     ");  // what Esc does here
      })
      .Key(key::kEsc);
  StartupOutcome outcome = Start();
  EXPECT_TRUE(console_.ScriptDone());
  // The main loop is not entered; shut-down shows the exit page.
  EXPECT_EQ(outcome.choice, -1);
  EXPECT_TRUE(outcome.exit_page);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(Column(kConfiguration, 1).empty());
  EXPECT_TRUE(console_lines_.empty());
}

TEST_F(FirstRunTest, F10SavesAndTheMainMenuFollowsWithTheSettingsLoaded) {
  console_.Type("Cold Air Service").Key(key::kF10);
  StartupOutcome outcome = Start();
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_TRUE(outcome.go_on);
  EXPECT_EQ(outcome.choice, 0);
  EXPECT_EQ(Column(kConfiguration, 1), std::vector<std::string>{"Cold Air Service"});
  EXPECT_EQ(CurrentReportSettings().company, PadRight("Cold Air Service", 40));
  EXPECT_EQ(CurrentReportSettings().printer_port, '1');

  // The next start goes straight on: no key is needed.
  outcome = Start();
  EXPECT_TRUE(outcome.go_on);
  EXPECT_EQ(outcome.choice, 0);
}

TEST_F(FirstRunTest, ProgramSettingsFromTheMenuReloadsTheReportSettings) {
  AddRecord(kConfiguration, {"Cold Air Service", "", "", "", "", "", "", "1", "80", "66", "C:\\DOS"});
  for (int i = 1; i < 8; ++i) console_.Key(key::kTab);
  console_.Type("0").Key(key::kF10);  // port 0: no printer
  EXPECT_EQ(RunMenuChoice(12), 0);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(CurrentReportSettings().printer_port, '0');
  EXPECT_EQ(ErrorCode(), 0);
}

}  // namespace
}  // namespace kelvo
