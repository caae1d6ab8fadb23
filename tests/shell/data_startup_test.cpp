// Start-up's side of the data files: the once-per-run creation notice
// shown while the entry tables are first created.
#include "shell/app/data_startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "datastore/catalogue.h"
#include "datastore/record_fields.h"
#include "datastore/store_fixture.h"
#include "domain/refrigerant_properties.h"
#include "support/headless_fixture.h"
#include "support/independent_readers.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

struct TableCase {
  int table;
  const char* file;
  std::vector<const char*> indexes;
};

const std::vector<TableCase> kTables = {
    {kRefrigerants, "KVINVENT.DBF", {"KVINVEN1.NDX", "KVINVEN2.NDX"}},
    {kAcquisitions, "KVAQUI.DBF", {"KVAQUI1.NDX", "KVAQUI2.NDX", "KVAQUI3.NDX", "KVAQUI4.NDX"}},
    {kDisposals, "KVDISP.DBF", {"KVDISP1.NDX", "KVDISP2.NDX", "KVDISP3.NDX", "KVDISP4.NDX"}},
    {kJobUsage, "KVUSAGE.DBF", {"KVUSAGE1.NDX", "KVUSAGE2.NDX", "KVUSAGE3.NDX", "KVUSAGE4.NDX"}},
    {kCustomers, "KVCUST.DBF", {"KVCUST1.NDX", "KVCUST2.NDX"}},
    {kVendors, "KVVEND.DBF", {"KVVEND1.NDX"}},
    {kTechnicians, "KVCERT.DBF", {"KVCERT1.NDX"}},
    {kPhysicalInventories, "KVPHYIN.DBF", {"KVPHYIN1.NDX", "KVPHYIN2.NDX", "KVPHYIN3.NDX"}},
    {kConfiguration, "KVCONFIG.DBF", {"KVCNFG1.NDX"}},
    {kRecoveryEquipment, "KVEQUIP.DBF", {"KVEQUIP1.NDX"}},
    {kPrinters, "KVPRNTER.DBF", {"KVPRNTER.NDX"}},
    {kArchivedAcquisitions, "KVAQUARC.DBF", {"KVAQARC1.NDX"}},
    {kArchivedDisposals, "KVDISARC.DBF", {"KVDIARC1.NDX"}},
    {kArchivedJobUsage, "KVUSARC.DBF", {"KVUSARC1.NDX"}},
    {kArchivedInventories, "KVPHYARC.DBF", {"KVPHARC1.NDX"}},
    {kRefrigerantProperties, "KVGWP.DBF", {"KVGWP1.NDX"}},
    {kAppliances, "KVAPPL.DBF", {"KVAPPL1.NDX", "KVAPPL2.NDX", "KVAPPL3.NDX"}},
    {kChargeRevisions, "KVCHGREV.DBF", {"KVCHGRV1.NDX"}},
    {kServiceEvents, "KVAPSERV.DBF", {"KVAPSRV1.NDX", "KVAPSRV2.NDX", "KVAPSRV3.NDX"}},
    {kCertificates, "KVCERTX.DBF", {"KVCERTX1.NDX"}},
};

class DataStartupTest : public test::StoreTestOn<test::HeadlessTest> {};

TEST_F(DataStartupTest, FirstOpeningCreatesTheEntryTablesWithOneNotice) {
  ASSERT_EQ(OpenDataFilesWithNotice(), 0);
  for (const TableCase& c : kTables) {
    bool entry = std::find(kEntryTables.begin(), kEntryTables.end(), c.table) != kEntryTables.end();
    EXPECT_EQ(fs::exists(c.file), entry) << c.file;
    for (const char* index : c.indexes) EXPECT_EQ(fs::exists(index), entry) << index;
    EXPECT_EQ(TableHandle(c.table) != 0, entry) << c.file;
  }
  auto [row, col] = Find("Creating data files, please wait...");
  EXPECT_GT(row, 1);  // on a line of its own after an empty one
  EXPECT_EQ(col, 1);

  // A later creation in the same run shows nothing more.
  CloseAllTables();
  fs::remove("KVCERT.DBF");
  ASSERT_EQ(OpenDataFilesWithNotice(), 0);
  EXPECT_TRUE(fs::exists("KVCERT.DBF"));
  int notices = 0;
  for (int r = 1; r <= 25; ++r)
    if (Row(r).find("Creating data files") != std::string::npos) ++notices;
  EXPECT_EQ(notices, 1);
  // Tables outside the entry set are created when first opened, silently.
  CloseAllTables();
  ASSERT_EQ(OpenTable(kConfiguration), 0);
  EXPECT_TRUE(fs::exists("KVCONFIG.DBF"));
  EXPECT_TRUE(fs::exists("KVCNFG1.NDX"));
}

// The refrigerant properties (KVGWP) come filled on the first start, and
// in a directory from before them on its next start; a table the shop has
// emptied stays empty.
TEST_F(DataStartupTest, RefrigerantPropertiesAreShippedWhereTheTableIsMissing) {
  const std::vector<RefrigerantPropertiesRow> shipped = ShippedRefrigerantProperties();
  auto stored_types = [] {
    std::string error;
    std::vector<std::string> types;
    for (const auto& row : test::PythonDbfRecords("KVGWP.DBF", error)) types.push_back(row.at(0));
    EXPECT_EQ(error, "");
    return types;
  };
  std::vector<std::string> expected;
  for (const auto& row : shipped) expected.push_back(row.type);
  ASSERT_GE(expected.size(), 17u);

  ASSERT_TRUE(PrepareDataFiles().ok);
  EXPECT_EQ(stored_types(), expected);
  ASSERT_EQ(OpenTable(kRefrigerantProperties), 0);
  ExpectIndexesAgree(kRefrigerantProperties);
  CloseAllTables();
  // The blend R-410A as the independent reader sees it.
  std::string error;
  for (const auto& row : test::PythonDbfRecords("KVGWP.DBF", error)) {
    if (row.at(0) == "R-410A") {
      EXPECT_EQ(row, (std::vector<std::string>{"R-410A", "", "True", "2087.5", "1923.5", "2087.5"}));
    }
  }

  // A directory of an older version: every other file there, KVGWP not.
  fs::remove("KVGWP.DBF");
  fs::remove("KVGWP1.NDX");
  InitCatalogue();
  ASSERT_TRUE(PrepareDataFiles().ok);
  EXPECT_EQ(stored_types(), expected);

  // Emptied by the shop: left so.
  ASSERT_EQ(OpenTable(kRefrigerantProperties), 0);
  for (GoTop(kRefrigerantProperties); ErrorCode() == 0; GoTop(kRefrigerantProperties))
    DeleteRecord(kRefrigerantProperties, ReadCurrent(kRefrigerantProperties));
  CloseAllTables();
  InitCatalogue();
  ASSERT_TRUE(PrepareDataFiles().ok);
  EXPECT_TRUE(stored_types().empty());
}

}  // namespace
}  // namespace kelvo
