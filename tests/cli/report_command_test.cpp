// `kelvo report` as a Linux tool: exit statuses, messages on standard error
// (the selection form's own), the output guard, "--", and the directory
// shared with running copies.
#include "cli/cli_fixture.h"
#include "core/error_cell.h"
#include "data_screens/report/report_production.h"
#include "datastore/data_lock.h"
#include "platform/signals.h"
#include "reports/stock_reports.h"

namespace kelvo::test {
namespace {

class ReportCommandTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    AddRecords(kRefrigerants, {{"R-22", "Chlorodifluoromethane", "HCFC", "A1"}, {"R-12", "Dichlorodifluoromethane"}});
    AddRecords(kPhysicalInventories, {{"20260105", "R-22", "Ann", "", Num("10.00"), Num("0.00")}});
    // The tables open once more, as a start of the program leaves them.
    OpenDataFiles();
    CloseAllTables();
    SetError(0);
  }
};

TEST_F(ReportCommandTest, StatusesAndMessages) {
  struct Case {
    std::string args;
    int status;
    std::string err;  // in standard error ("" : nothing at all)
    std::string out;  // in standard output
  };
  const std::string dir = Dir();
  const Case cases[] = {
      {"report inventory " + dir, 0, "", "Refrigerant Inventory Report"},
      {dir + " report", 2, "more than one data directory", ""},  // the old command line, unchanged
      {"report " + dir + " inventory", 2, "no report is named", ""},
      {"report", 2, "which report?", ""},
      {"report nosuch " + dir, 2, "no report is named \"nosuch\"", ""},
      {"report inventory --type R-22 " + dir, 2, "the inventory report has no option \"--type\"", ""},
      {"report inventory --format doc " + dir, 2, "unknown format \"doc\"", ""},
      {"report job-usage --from 02-30-2026 " + dir, 2, "--from \"02-30-2026\": Invalid date - please try again!", ""},
      {"report job-usage --to 2026-13-01 " + dir, 2, "Invalid date - please try again!", ""},
      {"report inventory-labels --count 0 " + dir, 2, "--count \"0\": Invalid entry - please try again!", ""},
      {"report audit-trail " + dir, 1, "kelvo report: You must specify a refrigerant", ""},
      {"report audit-trail --type R-12 " + dir, 1, "No inventory on record for this refrigerant", ""},
      {"report vendors " + dir, 1, "No vendors on file", ""},
      {"report audit-trail --type r-2 " + dir, 0, "", "Refrigerant Audit Trail for R-22"},  // completed as typed
      {"report --from 01-05-2026 job-usage " + dir, 1, "No usage records on file", ""},
      {"report inventory -- " + dir, 0, "", "Refrigerant Inventory Report"},
      {"report inventory " + dir + " other", 2, "more than one data directory", ""},
      {"report inventory " + dir + "/nowhere", 1, "no data directory", ""},
      {"report inventory .", 1, "holds no KELVO data files", ""},
      {"report --help", 0, "", "customer-labels"},
      {"report audit-trail --help", 0, "", "--type TYPE"},
  };
  for (const Case& c : cases) {
    const CommandResult r = Kelvo(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "") << c.args;
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << ": " << r.err;
    }
    EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args;
    if (c.status != 0) {
      EXPECT_EQ(r.out, "") << c.args;
    }
  }
}

TEST_F(ReportCommandTest, OutputFileIsNeverOneOfOurFiles) {
  const std::string before = ReadFile("KVINVENT.DBF");
  std::filesystem::create_symlink(data_dir_ / "KVINVENT.DBF", data_dir_.parent_path() / "link.txt");
  for (const std::string& target : {(data_dir_ / "KVINVENT.DBF").string(), (data_dir_ / "kvinven1.ndx").string(),
                                    (data_dir_.parent_path() / "link.txt").string()}) {
    const CommandResult r = Kelvo("report inventory -o " + ShellQuote(target) + " " + Dir());
    EXPECT_EQ(r.status, 1) << target;
    EXPECT_NE(r.err.find("That name belongs to a data file - please choose another"), std::string::npos) << r.err;
  }
  std::filesystem::remove(data_dir_.parent_path() / "link.txt");
  EXPECT_EQ(ReadFile("KVINVENT.DBF"), before);

  // A file anywhere else gets the report; relative names are the caller's.
  const std::string out = data_dir_.filename().string() + "-out.txt";
  const CommandResult r = Kelvo("report inventory " + Dir() + " --output " + ShellQuote(out));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::filesystem::path written = data_dir_.parent_path() / out;
  EXPECT_NE(ReadFile(written.string()).find("R-22"), std::string::npos);
  std::filesystem::remove(written);
}

TEST_F(ReportCommandTest, BesideRunningCopiesAndRefusedWhileAUtilityWorksAlone) {
  ASSERT_TRUE(JoinDataDirectory("."));
  {
    DirectoryAlone alone;
    ASSERT_TRUE(alone.held());
    const CommandResult r = Kelvo("report inventory " + Dir());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(kAloneElsewhereMessage), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Beside a copy that works there, the report runs and sees what the copy
  // saved last.
  AddRecords(kRefrigerants, {{"R-404A", "R-125/143a/134a"}});
  const CommandResult r = Kelvo("report inventory " + Dir());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("R-404A"), std::string::npos) << r.out;
  LeaveDataDirectory();
}

// A run without the keyboard halts on a request to end the program (a
// signal), between two records, as Esc halts a run from the screens.
TEST_F(ReportCommandTest, ASignalHaltsARunWithoutTheKeyboard) {
  OpenDataFiles();
  const ReportDefinition definition = InventoryReport();
  ReportForm form;
  ASSERT_TRUE(form.Load(definition.form));
  form.SetDefaults(definition);
  for (const bool asked : {false, true}) {
    if (asked) RequestShutdown();
    ReportOutput output;
    ASSERT_TRUE(output.Open("OUT.TXT", false));
    const ReportEnd end = ProduceReport(definition, form, output, {.printer = false, .keyboard = false});
    output.Close();
    EXPECT_EQ(end.kind, asked ? ReportEnd::Kind::kHalted : ReportEnd::Kind::kComplete);
    EXPECT_EQ(ReadFile("OUT.TXT").find("items reported") != std::string::npos, !asked);
  }
  ClearShutdownRequest();
  CloseAllTables();
}

}  // namespace
}  // namespace kelvo::test
