// Fixture for report runs through the headless console: the support files
// and an empty data directory, known report settings, the keyboard polled
// between every two records, and helpers to fill tables and read outputs.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_cell.h"
#include "core/text.h"
#include "data_screens/report/report_engine.h"
#include "data_screens/report/report_settings.h"
#include "data_screens/report/report_text.h"
#include "datastore/catalogue.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "platform/headless_console.h"
#include "screen/input.h"
#include "support/screen_fixture.h"

namespace kelvo::test {

inline constexpr std::string_view kCompany = "Cold Air Service";

class ReportTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Reports read no keys unless a test halts one (and then polls them
    // between every two records).
    SetReportPollInterval(1 << 30);
    ReportSettings s;
    s.company = PadRight(kCompany, 40);
    s.printer_port = '0';
    s.printer_width = 80;
    s.page_length = 66;
    s.normal_string = "<NORMAL>";
    s.condensed_string = "<CONDEN>";
    CurrentReportSettings() = s;
  }
  void TearDown() override {
    for (int port = 1; port <= 9; ++port) unsetenv(("KELVO_LPT" + std::to_string(port)).c_str());
    CurrentReportSettings() = ReportSettings{};
    SetReportPollInterval(500);
    ScreenTest::TearDown();
  }

  // Appends records given as field texts, opening the table once.
  void AddRecords(int table, const std::vector<std::vector<std::string>>& records) {
    OpenTable(table);
    for (const auto& fields : records) {
      std::string record = BlankRecord(table);
      for (std::size_t i = 0; i < fields.size(); ++i) SetRecordField(table, record, static_cast<int>(i + 1), fields[i]);
      AppendRecord(table, record);
      ASSERT_EQ(ErrorCode(), 0) << "appending to table " << table;
    }
    CloseAllTables();
  }

  // Runs a report's selection form until the script leaves it.
  void Run(const ReportDefinition& report) {
    try {
      RunReport(report);
    } catch (const HeadlessScriptEnded&) {
      ADD_FAILURE() << "the report form was still open when the script ended";
    }
    EXPECT_TRUE(console_.ScriptDone());
  }

  // Replaces the default "PRINTER" of the destination field (the cursor
  // must be in it) by a text.
  void TypeDestination(const std::string& name) {
    for (int i = 0; i < 7; ++i) console_.Key(key::kDel);
    console_.Type(name);
  }

  // A date typed as MMDDYY (a two-digit year, ended with Tab) or MMDDYYYY
  // (which fills the field and moves on by itself); an empty one is left
  // with Tab.
  void TypeDate(const std::string& date) {
    console_.Type(date);
    if (date.size() < 8) console_.Key(key::kTab);
  }

  static std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static bool Exists(const std::string& name) { return std::ifstream(name).good(); }

  // Points printer port `port` at a path (KELVO_LPT<port>), as a user points
  // it at a printer device; reset when the test ends.
  void MapPrinterPort(int port, const std::string& path) {
    setenv(("KELVO_LPT" + std::to_string(port)).c_str(), path.c_str(), 1);
  }
  // Points the port at a new empty file in the data directory standing in
  // for the printer device, and gives its path.
  std::string PrinterFile(int port) {
    std::string path = (data_dir_ / ("printer" + std::to_string(port) + ".out")).string();
    std::ofstream(path).close();
    MapPrinterPort(port, path);
    return path;
  }

  int Count(int tone) {
    int n = 0;
    for (int t : console_.Tones()) n += t == tone;
    return n;
  }
  ::testing::AssertionResult Shown(std::string_view text) { return OnScreen(text); }

  // A report over empty tables refuses the run with its message when F10
  // is pressed on the destination, and makes no output file.
  struct EmptyTableCase {
    ReportDefinition (*report)();
    const char* message;
    int tabs_to_destination;
  };
  void ExpectRefusedOnEmptyTables(const EmptyTableCase& e) {
    SCOPED_TRACE(e.message);
    for (int i = 0; i < e.tabs_to_destination; ++i) console_.Key(key::kTab);
    TypeDestination("NONE.TXT");
    console_.Key(key::kF10).Then([&] { EXPECT_TRUE(Shown(e.message)); }).Key(' ').Key(key::kEsc);
    Run(e.report());
    EXPECT_FALSE(Exists("NONE.TXT"));
  }
};

// A report column (the fixture's own Column reads a table).
inline std::string Col(std::string_view text, int width) { return kelvo::Column(text, width); }

// A number stored as dBASE keeps it: right-aligned in the column width.
inline std::string Num(const std::string& text, int width = 10) {
  return std::string(static_cast<std::size_t>(std::max<int>(0, width - static_cast<int>(text.size()))), ' ') + text;
}

inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

inline std::string ClosingLines(int items) {
  return "\r\n " + std::to_string(items) + " items reported - end of report\r\n\f";
}

}  // namespace kelvo::test
