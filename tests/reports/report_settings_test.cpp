// Report settings read from the configuration and printer tables, the
// printer device name, page geometry and the page header.
#include "data_screens/report/report_settings.h"

#include <gtest/gtest.h>

#include "core/calendar.h"
#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "screen/sound_time.h"
#include "support/screen_fixture.h"

namespace kelvo::test {
namespace {

// Each test writes its own configuration and printer records; TearDown resets the shared settings
// so that a loaded company or port does not reach the next test.
class ReportSettingsTest : public ScreenTest {
 protected:
  void TearDown() override {
    CurrentReportSettings() = ReportSettings{};
    ScreenTest::TearDown();
  }
  // Writes the one configuration record: the company, five blank fields, then the printer name,
  // port, width and page length as the seventh to tenth fields.
  void AddConfig(const std::string& printer, const std::string& port, const std::string& width,
                 const std::string& length) {
    AddRecord(kConfiguration, {"Cold Air Service", "", "", "", "", "", printer, port, width, length});
  }
  // A printer record is its name followed by sixteen codes counting up from first_code, so the
  // loaded bytes show which record was picked.
  void AddPrinter(const std::string& name, int first_code) {
    std::vector<std::string> fields = {name};
    for (int i = 0; i < 16; ++i) fields.push_back(std::to_string(first_code + i));
    AddRecord(kPrinters, fields);
  }
};

TEST_F(ReportSettingsTest, ReadsConfigurationAndSelectedPrinter) {
  AddConfig("LASER", "1", "80", "60");
  AddPrinter("EPSON", 1);
  AddPrinter("LASER", 27);
  LoadReportSettings();
  ASSERT_EQ(ErrorCode(), 0);
  const ReportSettings& s = CurrentReportSettings();
  EXPECT_EQ(s.company, PadRight("Cold Air Service", 40));
  EXPECT_EQ(s.printer_port, '1');
  EXPECT_EQ(s.printer_width, 80);
  EXPECT_EQ(s.page_length, 60);
  // LASER's codes 27 to 42 are split into eight normal-print bytes and eight condensed ones;
  // EPSON's codes 1 to 16 must not appear.
  EXPECT_EQ(NormalPrintString(), std::string("\x1b\x1c\x1d\x1e\x1f\x20\x21\x22"));
  EXPECT_EQ(CondensedPrintString(), std::string("\x23\x24\x25\x26\x27\x28\x29\x2a"));
  EXPECT_EQ(ReportDevice(), "LPT1");
  // A page of 60 lines leaves 51 lines for records, nine fewer than the page.
  EXPECT_EQ(LinesPerPage(), 51);
}

TEST_F(ReportSettingsTest, ZeroCodesAreSentAsNulBytes) {
  AddConfig("ZERO", "2", "132", "66");
  // Only nine codes are given: eight zeros for normal print and a single condensed code.
  AddRecord(kPrinters, {"ZERO", "0", "0", "0", "0", "0", "0", "0", "0", "15"});
  LoadReportSettings();
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(NormalPrintString(), std::string(8, '\0'));
  // A 132-column printer needs no switch to condensed print.
  EXPECT_EQ(CondensedPrintString(), "");
}

TEST_F(ReportSettingsTest, UnknownPrinterSendsNoOtherPrintersCodes) {
  AddConfig("MISSING", "1", "80", "66");
  AddPrinter("EPSON", 65);
  LoadReportSettings();
  ASSERT_EQ(ErrorCode(), 0);
  // With no printer record of that name, both strings are eight NUL bytes rather than EPSON's
  // codes.
  EXPECT_EQ(NormalPrintString(), std::string(8, '\0'));
  EXPECT_EQ(CondensedPrintString(), std::string(8, '\0'));
}

TEST_F(ReportSettingsTest, PortZeroMeansScreen) {
  AddConfig("", "0", "80", "66");
  LoadReportSettings();
  // The error is cleared first, so the check sees only what ReportDevice sets when the port is
  // '0'.
  SetError(0);
  EXPECT_EQ(ReportDevice(), "SCREEN");
  EXPECT_EQ(ErrorCode(), err::kGeneral);
}

TEST_F(ReportSettingsTest, FailedLoadLeavesNulPort) {
  // No configuration record at all.
  LoadReportSettings();
  EXPECT_NE(ErrorCode(), 0);
  EXPECT_EQ(CurrentReportSettings().printer_port, '\0');
  // The device name is still built from the port character when it is NUL, giving four characters.
  EXPECT_EQ(ReportDevice(), std::string("LPT") + '\0');
  EXPECT_EQ(TableAt(kConfiguration).handle, 0) << "tables closed";
}

TEST_F(ReportSettingsTest, ShortPageLengthBecomes66) {
  for (int length : {0, 5, -3}) {
    CurrentReportSettings().page_length = length;
    // Lengths 0, 5 and -3 are rewritten to 66 in the settings themselves, giving 66 - 9 = 57
    // lines.
    EXPECT_EQ(LinesPerPage(), 57) << length;
    EXPECT_EQ(CurrentReportSettings().page_length, 66);
  }
  CurrentReportSettings().page_length = 6;
  // A length of 6 is kept, and the same nine-line reserve makes the count -3.
  EXPECT_EQ(LinesPerPage(), -3);
}

TEST_F(ReportSettingsTest, PageHeaders) {
  CurrentReportSettings().company = PadRight("Cold Air Service", 40);
  std::string today = DayToText(Today());
  std::string h80 = PageHeaderText(80, "Disposal Report", 3);
  // Each line fills the whole width: the company and the title are padded to width minus 10, which
  // leaves ten columns for the date or for "Page" and a five-wide number.
  EXPECT_EQ(h80, std::string(80, '-') + "\r\n" + PadRight("Cold Air Service", 70) + today + "\r\n" +
                     PadRight("Disposal Report", 70) + "Page     3\r\n" + std::string(80, '-') + "\r\n");
  std::string h132 = PageHeaderText(132, std::string(130, 'T'), 12345);
  // Each 132-wide line plus CR LF takes 134 characters, so this is the third line, with the
  // 130-character title cut to 122.
  EXPECT_EQ(h132.substr(134 + 134, 134), std::string(122, 'T') + "Page 12345\r\n");
}

}  // namespace
}  // namespace kelvo::test
