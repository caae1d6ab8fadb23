/*
 * Drives the real program in a terminal session to run the refrigerant inventory report twice:
 * once to the SCREEN viewer and once to a named file. AddRefrigerant writes one record through the
 * datastore before StartProgram. ToDestination must be called while the report options form is
 * showing. The file run is checked byte for byte against a layout built from today's date, so
 * heading widths, CRLF line ends and the closing form feed all matter.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/calendar.h"
#include "core/error_cell.h"
#include "data_screens/report/report_settings.h"
#include "data_screens/report/report_text.h"
#include "datastore/catalogue.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "e2e_fixture.h"
#include "formdata/support_files.h"
#include "screen/sound_time.h"

namespace kelvo::test {
namespace {

class ReportsEndToEnd : public EndToEndTest {
 protected:
  // Changes into the data directory so the catalogue opens that directory's tables, writes type,
  // name and level into record fields 1, 2 and 10, then restores the previous working directory.
  void AddRefrigerant(const std::string& type, const std::string& name, const std::string& level) {
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(data_dir_);
    SetSupportDirectory(SupportBuildDir().string());
    InitCatalogue();
    ASSERT_EQ(OpenTable(kRefrigerants), 0);
    std::string record = BlankRecord(kRefrigerants);
    SetRecordField(kRefrigerants, record, 1, type);
    SetRecordField(kRefrigerants, record, 2, name);
    SetRecordField(kRefrigerants, record, 10, level);
    AppendRecord(kRefrigerants, record);
    ASSERT_EQ(ErrorCode(), 0);
    CloseAllTables();
    std::filesystem::current_path(old);
  }
  // Presses Tab five times to move from the form's first field to the destination field, then
  // presses Delete seven times to clear it before typing the new name.
  void ToDestination(const std::string& name) {
    for (int i = 0; i < 5; ++i) session_->SendKeys({"Tab"});
    for (int i = 0; i < 7; ++i) session_->SendKeys({"DC"});
    session_->SendText(name);
  }
};

TEST_F(ReportsEndToEnd, ScreenOpensTheViewerAndAFileKeepsTheExactText) {
  // The level is passed as the ten-character right-aligned text "     12.50", and the same text
  // appears again in the expected report line.
  ASSERT_NO_FATAL_FAILURE(AddRefrigerant("R-22", "Chlorodifluoromethane", "     12.50"));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  session_->SendText("p");
  ASSERT_TRUE(WaitFor("Reporting Options Menu")) << Screen();
  session_->SendText("i");
  ASSERT_TRUE(WaitFor("Beginning Refrigerant Type:")) << Screen();

  ToDestination("SCREEN");
  session_->SendKeys({"F10"});
  ASSERT_TRUE(WaitFor("Press ESC to exit.")) << Screen();
  EXPECT_NE(Screen().find("Chlorodifluoromethane"), std::string::npos) << Screen();
  EXPECT_TRUE(std::filesystem::exists(data_dir_ / "SCREEN"));
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Beginning Refrigerant Type:")) << Screen();
  EXPECT_FALSE(std::filesystem::exists(data_dir_ / "SCREEN"));

  ToDestination("INV.TXT");
  session_->SendKeys({"F10"});
  // The report is complete once its closing form feed is on disk.
  auto complete = [&] {
    std::ifstream done(data_dir_ / "INV.TXT", std::ios::binary | std::ios::ate);
    if (!done || done.tellg() <= 0) return false;
    done.seekg(-1, std::ios::end);
    return done.get() == '\f';
  };
  // Polls every 100 ms for up to kScreenWaitMs, because the file can exist before the report has
  // finished writing.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kScreenWaitMs);
  while (!complete() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(complete()) << "INV.TXT did not end with its form feed\n" << Screen();
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Reporting Options Menu")) << Screen();
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Kelvo Manager Main Menu")) << Screen();
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Really want to exit the program?"));
  session_->SendText("y");
  ASSERT_TRUE(session_->WaitForExit()) << Screen();

  std::ifstream in(data_dir_ / "INV.TXT", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Each rule is 80 dashes. The date is placed after 70 spaces. The title column is 70 wide,
  // followed by "Page     1". The data row uses columns of 30, 30 and 15 separated by two spaces.
  std::string rule(80, '-');
  std::string expected = rule + "\r\n" + std::string(70, ' ') + DayToText(Today()) + "\r\n" +
                         Column("Refrigerant Inventory Report", 70) + "Page     1\r\n" + rule + "\r\n" +
                         Column("REFRIGERANT", 30) + "  " + Column("CHEMICAL NAME", 30) + "    CURRENT LEVEL\r\n" +
                         rule + "\r\n" + Column("R-22", 30) + "  " + Column("Chlorodifluoromethane", 30) + "  " +
                         Column("     12.50", 15) + "\r\n\r\n 1 items reported - end of report\r\n\f";
  EXPECT_EQ(text.str(), expected);
}

}  // namespace
}  // namespace kelvo::test
