// Start-up's side of the data files: the once-per-run creation notice
// shown while the entry tables are first created.
#include "shell/app/data_startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "datastore/catalogue.h"
#include "datastore/store_fixture.h"
#include "support/headless_fixture.h"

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
};

class DataStartupTest : public test::StoreTestOn<test::HeadlessTest> {};

TEST_F(DataStartupTest, FirstOpeningCreatesTheNineEntryTablesWithOneNotice) {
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

}  // namespace
}  // namespace kelvo
