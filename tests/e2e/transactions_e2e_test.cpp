/*
 * Checks that transactions typed into the running program change the stored refrigerant level, and
 * that the resulting tables and indexes can be read by external dBASE readers. AddRefrigerant
 * seeds a single R-22 record with an opening level before the program is started. The tests then
 * open forms by their menu letters, type the entries, save, exit, and only afterwards read the
 * files from disk, so every read sees what the program left closed. One test covers every
 * transaction kind. The other covers how typed two-digit and four-digit years are stored.
 */
#include <filesystem>
#include <string>

#include "core/calendar.h"
#include "core/error_cell.h"
#include "datastore/catalogue.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "e2e_fixture.h"
#include "formdata/support_files.h"
#include "support/independent_readers.h"

namespace kelvo::test {
namespace {

class TransactionsEndToEnd : public EndToEndTest {
 protected:
  // A refrigerant with its opening level, put on file through our engine.
  void AddRefrigerant(const std::string& type, const std::string& level) {
    // The working directory is switched so that the catalogue finds this test's tables, and it is
    // restored at the end.
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(data_dir_);
    SetSupportDirectory(SupportBuildDir().string());
    InitCatalogue();
    // OpenDataFiles opens the data tables together, not only the refrigerant table.
    ASSERT_EQ(OpenDataFiles(), 0);
    std::string record = BlankRecord(kRefrigerants);
    SetRecordField(kRefrigerants, record, 1, type);
    SetRecordField(kRefrigerants, record, 10, level);
    AppendRecord(kRefrigerants, record);
    ASSERT_EQ(ErrorCode(), 0);
    CloseAllTables();
    std::filesystem::current_path(old);
  }
};

// One transaction of each kind in the real terminal; the stored level and
// the tables are then read with the independent dBASE readers.
TEST_F(TransactionsEndToEnd, OneOfEachKindMovesTheLevel) {
  ASSERT_TRUE(HavePythonDbf());
  ASSERT_TRUE(HavePerlXBase());
  ASSERT_NO_FATAL_FAILURE(AddRefrigerant("R-22", "100.00"));
  ASSERT_NO_FATAL_FAILURE(StartProgram());

  ASSERT_NO_FATAL_FAILURE(Open("a", "Refrigerant Acquisitions"));
  session_->SendText("A-100");
  session_->SendKeys({"Tab"});
  TypeDate("04-01-1993");
  // Lowercase "r-2" is typed on purpose so that the field's completion has to fill in R-22.
  session_->SendText("r-2");  // completed to R-22 on leaving the field
  session_->SendKeys({"Tab"});
  session_->SendText("30.25");
  ASSERT_NO_FATAL_FAILURE(SaveAndLeave());

  ASSERT_NO_FATAL_FAILURE(Open("d", "Refrigerant Disposal"));
  session_->SendText("D-7");
  session_->SendKeys({"Tab"});
  TypeDate("04-02-1993");
  session_->SendText("R-22");
  session_->SendKeys({"Tab"});
  session_->SendText("5.1");
  ASSERT_NO_FATAL_FAILURE(SaveAndLeave());

  ASSERT_NO_FATAL_FAILURE(Open("j", "Technician:"));
  session_->SendText("J-42");
  session_->SendKeys({"Tab"});
  TypeDate("04-03-1993");
  // Eight Tabs pass over the job form's fields between the date and the refrigerant field.
  for (int i = 0; i < 8; ++i) session_->SendKeys({"Tab"});
  session_->SendText("R-22");
  session_->SendKeys({"Tab"});
  session_->SendText("1.5");
  session_->SendKeys({"Tab"});
  session_->SendText("4");
  ASSERT_NO_FATAL_FAILURE(SaveAndLeave());

  ASSERT_NO_FATAL_FAILURE(Open("i", "Inventory Date:"));
  TypeDate("04-30-1993");
  session_->SendText("R-22");
  // Three Tabs move past the fields between the refrigerant type and the counted amount.
  session_->SendKeys({"Tab", "Tab", "Tab"});
  session_->SendText("118");
  ASSERT_NO_FATAL_FAILURE(SaveAndLeave());

  session_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Really want to exit the program?"));
  session_->SendText("y");
  ASSERT_TRUE(session_->WaitForExit()) << Screen();

  // 100 + 30.25 - 5.10 - 2.50 = 122.65 on the books; 118 counted. The
  // reader gives numbers in Python's shortest form.
  auto refrigerants = Records("KVINVENT.DBF");
  ASSERT_EQ(refrigerants.size(), 1u);
  // After a physical count the stored level is the counted 118, not the book total of 122.65.
  EXPECT_EQ(refrigerants[0][9], "118.0");
  auto acquisitions = Records("KVAQUI.DBF");
  ASSERT_EQ(acquisitions.size(), 1u);
  EXPECT_EQ(acquisitions[0][0], "A-100");
  EXPECT_EQ(acquisitions[0][2], "R-22");
  EXPECT_EQ(acquisitions[0][3], "30.25");
  auto disposals = Records("KVDISP.DBF");
  ASSERT_EQ(disposals.size(), 1u);
  EXPECT_EQ(disposals[0][3], "5.1");
  auto jobs = Records("KVUSAGE.DBF");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0][10], "R-22");
  // The job's two quantities, 1.5 and 4, are stored as a net -2.5, and that is the 2.50 subtracted
  // in the book total.
  EXPECT_EQ(jobs[0][13], "-2.5");
  auto counts = Records("KVPHYIN.DBF");
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts[0][1], "R-22");
  EXPECT_EQ(counts[0][3], "122.65");
  EXPECT_EQ(counts[0][4], "118.0");
  // The difference column is the count minus the book total: 118 - 122.65 = -4.65.
  EXPECT_EQ(counts[0][5], "-4.65");

  std::string error;
  // The first four characters of this index key are the refrigerant type, and the key goes on with
  // the date.
  auto by_type_date = PerlIndexEntries((data_dir_ / "KVPHYIN2.NDX").string(), error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(by_type_date.size(), 1u);
  EXPECT_EQ(by_type_date[0].first.substr(0, 4), "R-22");
  auto by_invoice = PerlIndexEntries((data_dir_ / "KVAQUI1.NDX").string(), error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(by_invoice.size(), 1u);
  // The second item of an entry is the record number, and the one acquisition is record 1.
  EXPECT_EQ(by_invoice[0].second, 1);
}

// Dates typed as people write them today: a two-digit year ended with Tab,
// and a four-digit year typed straight through, both land in this century.
TEST_F(TransactionsEndToEnd, DatesTypedTodayAreStoredInThisCentury) {
  ASSERT_TRUE(HavePythonDbf());
  ASSERT_NO_FATAL_FAILURE(AddRefrigerant("R-22", "100.00"));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  const std::string year = std::to_string(CurrentYear());

  ASSERT_NO_FATAL_FAILURE(Open("a", "Refrigerant Acquisitions"));
  session_->SendText("A-1");
  session_->SendKeys({"Tab"});
  // Only the last two digits of the current year are typed, and Tab ends the field early.
  session_->SendText("0102" + year.substr(2));
  session_->SendKeys({"Tab"});
  session_->SendText("R-22");
  session_->SendKeys({"Tab"});
  session_->SendText("20");
  session_->SendKeys({"F10"});
  ASSERT_TRUE(WaitFor("  Add   ")) << Screen();
  session_->SendText("A-2");
  session_->SendKeys({"Tab"});
  // Typing all eight digits fills the date field, so no Tab follows and the refrigerant type goes
  // straight into the next field.
  session_->SendText("0103" + year);  // the full field moves on by itself
  session_->SendText("R-22");
  session_->SendKeys({"Tab"});
  session_->SendText("5");
  ASSERT_NO_FATAL_FAILURE(SaveAndLeave());
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Really want to exit the program?"));
  session_->SendText("y");
  ASSERT_TRUE(session_->WaitForExit()) << Screen();

  auto acquisitions = Records("KVAQUI.DBF");
  ASSERT_EQ(acquisitions.size(), 2u);
  EXPECT_EQ(acquisitions[0][1], year + "-01-02");  // a D column, as the reader gives it
  EXPECT_EQ(acquisitions[1][1], year + "-01-03");
  auto refrigerants = Records("KVINVENT.DBF");
  ASSERT_EQ(refrigerants.size(), 1u);
  // The level is 100 + 20 + 5 = 125.
  EXPECT_EQ(refrigerants[0][9], "125.0");
}

}  // namespace
}  // namespace kelvo::test
