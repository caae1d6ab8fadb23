/*
 * Puts two vendors on file through the program's own engine before the program starts, then adds
 * two refrigerants on screen and picks the second vendor from the F8 list with the mouse. After a
 * clean exit, the table and both refrigerant indexes are read back by the independent dBASE
 * readers. Each check runs only when its reader is installed.
 */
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

class RefrigerantsEndToEnd : public EndToEndTest {
 protected:
  // Vendors put on file through our own engine before the program starts.
  void AddVendors(const std::vector<std::pair<std::string, std::string>>& vendors) {
    // The engine works in the current directory, so it is switched to the data directory and
    // restored afterwards.
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(data_dir_);
    SetSupportDirectory(SupportBuildDir().string());
    InitCatalogue();
    ASSERT_EQ(OpenTable(kVendors), 0);
    for (const auto& [name, phone] : vendors) {
      std::string record = BlankRecord(kVendors);
      SetRecordField(kVendors, record, 1, name);
      SetRecordField(kVendors, record, 7, phone);
      AppendRecord(kVendors, record);
      ASSERT_EQ(ErrorCode(), 0);
    }
    // The tables are closed before the program starts and opens the same files.
    CloseAllTables();
    std::filesystem::current_path(old);
  }
};

TEST_F(RefrigerantsEndToEnd, AddWithKeysPickAVendorWithTheMouse) {
  ASSERT_NO_FATAL_FAILURE(AddVendors({{"Acme Supply", "5551234567"}, {"Zenith Gas", "8005550000"}}));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  session_->SendText("r");
  ASSERT_TRUE(WaitFor("Refrigerant Type:")) << Screen();
  session_->SendText("R-22");
  session_->SendKeys({"Tab"});
  session_->SendText("Chlorodifluoromethane");
  // F10 saves R-22 and clears the form, so "R-134a" is typed into a new record; keys queue in
  // order, so no wait is needed.
  session_->SendKeys({"F10"});
  session_->SendText("R-134a");
  for (int i = 0; i < 7; ++i) session_->SendKeys({"Tab"});
  // Seven Tabs reached the vendor field; F8 there lists the vendors on file.
  session_->SendKeys({"F8"});
  ASSERT_TRUE(WaitFor("Zenith Gas")) << Screen();
  // Row 5, column 52; Click sends the column first in the mouse report.
  Click(5, 52);  // the second entry of the list
  session_->SendKeys({"Enter"});
  // The phone shows formatted, but the table stores only the digits.
  ASSERT_TRUE(WaitFor("(800) 555-0000")) << Screen();
  session_->SendKeys({"F10"});
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Kelvo Manager Main Menu")) << Screen();
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Really want to exit the program?"));
  session_->SendText("y");
  ASSERT_TRUE(session_->WaitForExit()) << Screen();

  const std::string table = (data_dir_ / "KVINVENT.DBF").string();
  if (HavePythonDbf()) {
    std::string error;
    auto records = PythonDbfRecords(table, error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0][0], "R-22");
    EXPECT_EQ(records[0][1], "Chlorodifluoromethane");
    EXPECT_EQ(records[1][0], "R-134a");
    EXPECT_EQ(records[1][7], "Zenith Gas");
    EXPECT_EQ(records[1][8], "8005550000");
  }
  if (HavePerlXBase()) {
    std::string error;
    auto by_type = PerlIndexEntries((data_dir_ / "KVINVEN1.NDX").string(), error);
    ASSERT_TRUE(error.empty()) << error;
    // Keys are upper case and sorted: "R-134A" comes before "R-22" because '1' sorts before '2'.
    // The numbers are records in append order, starting at 1.
    EXPECT_EQ(by_type, (std::vector<std::pair<std::string, int>>{{"R-134A", 2}, {"R-22", 1}}));
    auto by_vendor = PerlIndexEntries((data_dir_ / "KVINVEN2.NDX").string(), error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(by_vendor.size(), 2u);
    // R-22 has no vendor, so its blank key sorts first.
    EXPECT_EQ(by_vendor[1].second, 2);  // "ZENITH GAS..." after the blank vendor
  }
}

}  // namespace
}  // namespace kelvo::test
