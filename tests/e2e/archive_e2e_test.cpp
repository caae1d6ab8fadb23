/*
 * Drives the real program's archive tools through a terminal session and checks the resulting
 * files with independent dBASE readers. AddRecords writes fixture rows straight through the
 * datastore engine, and it must run before StartProgram, since it opens and closes the same data
 * files itself. Each test then steers the File Utility Menu by keystrokes and waits for screen
 * texts before going on. One test archives and unarchives ranges. The other kills the process in
 * the middle of an archive and checks that the next start completes it without losing or doubling
 * records.
 */
#include <signal.h>

#include <algorithm>
#include <filesystem>

#include "core/error_cell.h"
#include "datastore/catalogue.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "e2e_fixture.h"
#include "formdata/support_files.h"
#include "support/independent_readers.h"

namespace kelvo::test {
namespace {

class ArchiveEndToEnd : public EndToEndTest {
 protected:
  // Records put on file through our engine, given as field texts.
  void AddRecords(int table, const std::vector<std::vector<std::string>>& records) {
    // The engine is pointed at data_dir_ by changing the working directory, and the old directory
    // is put back after the tables are closed.
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(data_dir_);
    SetSupportDirectory(SupportBuildDir().string());
    InitCatalogue();
    ASSERT_EQ(OpenDataFiles(), 0);
    for (const auto& fields : records) {
      std::string record = BlankRecord(table);
      // Field numbers start at 1, so fields[i] goes to field i+1; fields not given stay as
      // BlankRecord left them.
      for (std::size_t i = 0; i < fields.size(); ++i) SetRecordField(table, record, int(i + 1), fields[i]);
      AppendRecord(table, record);
      ASSERT_EQ(ErrorCode(), 0);
    }
    CloseAllTables();
    std::filesystem::current_path(old);
  }
  // Field 1 of the live records of a table, as Python's dbf reads them.
  std::vector<std::string> FirstFields(const std::string& file) {
    std::string error;
    auto records = PythonDbfRecords((data_dir_ / file).string(), error);
    EXPECT_TRUE(error.empty()) << error;
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.at(0));
    std::sort(out.begin(), out.end());
    return out;
  }
  // Runs the archive or restore tool of the File Utility Menu on a range.
  void RunTool(const std::string& letter, const std::string& title, const std::string& first, const std::string& last) {
    session_->SendText(letter);
    ASSERT_TRUE(WaitFor(title)) << Screen();
    TypeDate(first);
    TypeDate(last);
    session_->SendKeys({"F10"});
    ASSERT_TRUE(WaitFor("File Utility Menu")) << Screen();
  }
};

// A user archives two years from the File Utility Menu and brings one of
// them back; the files are then read with the independent dBASE readers.
TEST_F(ArchiveEndToEnd, ArchiveTwoYearsAndBringOneBack) {
  // 1993 to 1994 is archived, then 1994 is brought back, so A1993 alone stays archived, A1994
  // returns to the live table and A1995 is never moved.
  ASSERT_TRUE(HavePythonDbf());
  ASSERT_TRUE(HavePerlXBase());
  ASSERT_NO_FATAL_FAILURE(AddRecords(kRefrigerants, {{"R-22"}}));
  ASSERT_NO_FATAL_FAILURE(AddRecords(kPhysicalInventories, {{"19931231", "R-22", "TECH", "100.00", "90.00", "-10.00"},
                                                            {"19941231", "R-22", "TECH", "90.00", "80.00", "-10.00"}}));
  ASSERT_NO_FATAL_FAILURE(AddRecords(kAcquisitions, {{"A1993", "19930601", "R-22", "10.00"},
                                                     {"A1994", "19940601", "R-22", "10.00"},
                                                     {"A1995", "19950601", "R-22", "10.00"}}));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  session_->SendText("f");
  ASSERT_TRUE(WaitFor("File Utility Menu")) << Screen();

  ASSERT_NO_FATAL_FAILURE(RunTool("a", "Archive Data to Disk", "01-01-1993", "12-31-1994"));
  ASSERT_NO_FATAL_FAILURE(RunTool("u", "Unarchive Data from Disk", "01-01-1994", "12-31-1994"));

  // The program is left through its own exit prompt, so it closes its files before the readers
  // open them.
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Kelvo Manager Main Menu")) << Screen();
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Really want to exit the program?"));
  session_->SendText("y");
  ASSERT_TRUE(session_->WaitForExit()) << Screen();

  EXPECT_EQ(FirstFields("KVAQUI.DBF"), (std::vector<std::string>{"A1994", "A1995"}));
  EXPECT_EQ(FirstFields("KVAQUARC.DBF"), std::vector<std::string>{"A1993"});
  EXPECT_EQ(FirstFields("KVPHYIN.DBF").size(), 1u);  // the newest count stays
  EXPECT_EQ(FirstFields("KVPHYARC.DBF").size(), 1u);

  std::string error;
  auto archived = PerlIndexEntries((data_dir_ / "KVAQARC1.NDX").string(), error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(archived.size(), 1u);
  // The archive index key begins with the 8-digit date followed by the invoice, while the live
  // index key begins with the invoice.
  EXPECT_EQ(archived[0].first.substr(0, 13), "19930601A1993");
  auto live = PerlIndexEntries((data_dir_ / "KVAQUI1.NDX").string(), error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0].first.substr(0, 5), "A1994");
  EXPECT_EQ(live[1].first.substr(0, 5), "A1995");
}

// The archive killed through the real screens in the middle of its run:
// the next start finishes it, and the files then hold every record exactly
// once, with the level untouched.
TEST_F(ArchiveEndToEnd, ArchiveKilledIsFinishedAtTheNextStart) {
  ASSERT_TRUE(HavePythonDbf());
  ASSERT_NO_FATAL_FAILURE(AddRecords(kRefrigerants, {{"R-22", "", "", "", "", "", "", "", "", "    500.00"}}));
  ASSERT_NO_FATAL_FAILURE(AddRecords(kPhysicalInventories, {{"19931231", "R-22", "TECH", "100.00", "90.00", "-10.00"},
                                                            {"19941231", "R-22", "TECH", "90.00", "80.00", "-10.00"}}));
  std::vector<std::vector<std::string>> acquisitions;
  std::vector<std::string> invoices;
  // Invoices A10000 to A12999 alternate between 1993 and 1994, giving the archive a long run for
  // the kill to land in. The sorted list is what live and archived together must equal.
  for (int i = 0; i < 3000; ++i) {
    invoices.push_back("A" + std::to_string(10000 + i));
    acquisitions.push_back({invoices.back(), i % 2 ? "19930601" : "19940601", "R-22", "1.00"});
  }
  std::sort(invoices.begin(), invoices.end());
  ASSERT_NO_FATAL_FAILURE(AddRecords(kAcquisitions, acquisitions));
  std::string read_error;
  // The levels table is read before the program starts, so it can be compared after the kill and
  // the restart.
  const auto levels_before = PythonDbfRecords((data_dir_ / "KVINVENT.DBF").string(), read_error);
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  session_->SendText("f");
  ASSERT_TRUE(WaitFor("File Utility Menu")) << Screen();
  session_->SendText("a");
  ASSERT_TRUE(WaitFor("Archive Data to Disk")) << Screen();
  // F10 is pressed with no dates typed; all 3000 records end up archived, so this run covers both
  // years.
  session_->SendKeys({"F10"});
  ASSERT_TRUE(WaitFor("Archiving data, please wait...")) << Screen();
  const int pid = session_->Pid();
  ASSERT_GT(pid, 1) << "the program's process was not found";
  // SIGKILL cannot be caught, so the program gets no chance to finish or tidy up; only the next
  // start can complete the archive.
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  ASSERT_TRUE(session_->WaitForExit()) << Screen();

  // The second start goes straight to exit, so any completion happens before the main menu is
  // reached.
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Really want to exit the program?"));
  session_->SendText("y");
  ASSERT_TRUE(session_->WaitForExit()) << Screen();

  std::vector<std::string> live = FirstFields("KVAQUI.DBF"), archived = FirstFields("KVAQUARC.DBF");
  std::vector<std::string> all = live;
  all.insert(all.end(), archived.begin(), archived.end());
  std::sort(all.begin(), all.end());
  // Merging both tables and comparing with the full invoice list catches both a lost record and
  // one kept in both tables.
  EXPECT_EQ(all, invoices) << "every acquisition once, none in both tables";
  EXPECT_EQ(archived.size(), 3000u) << "the archive was finished";
  EXPECT_FALSE(std::filesystem::exists(data_dir_ / "KELVO.MOV"));
  std::string error;
  EXPECT_EQ(PythonDbfRecords((data_dir_ / "KVINVENT.DBF").string(), error), levels_before);
  auto index = PerlIndexEntries((data_dir_ / "KVAQARC1.NDX").string(), error);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(index.size(), 3000u);
}

}  // namespace
}  // namespace kelvo::test
