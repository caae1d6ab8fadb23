// The twelve reports read none of the leak-repair tables: on a sample shop
// their output is byte for byte the same whether the refrigerant
// properties, the appliance register, its service events, charge revisions
// and certificates are full or the shop has none of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_cell.h"
#include "data_screens/report/report_engine.h"
#include "data_screens/report/report_settings.h"
#include "datastore/catalogue.h"
#include "datastore/record_ops.h"
#include "formdata/support_files.h"
#include "platform/headless_console.h"
#include "platform/key_codes.h"
#include "reports/reference_reports.h"
#include "reports/stock_reports.h"
#include "reports/transaction_reports.h"
#include "sample/sample_shop.h"
#include "screen/input.h"
#include "screen/toolbox_state.h"
#include "support/headless_fixture.h"

namespace kelvo {
namespace {

struct ReportRun {
  const char* name;
  ReportDefinition (*report)();
  std::string typed;      // into the first field
  std::vector<int> keys;  // from there to the destination field
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Each report written to a file through its selection form; the files'
// bytes in report order.
std::vector<std::string> WriteEveryReport(const std::string& prefix) {
  const int tab = key::kTab;
  const std::vector<ReportRun> runs = {
      {"inventory report", InventoryReport, "", {tab, tab, tab, tab, tab}},
      {"audit trail", AuditTrailReport, "R-22", {tab, tab, tab}},
      {"job usage report", JobUsageReport, "", {tab, tab, tab, tab, tab, tab}},
      {"acquisitions", AcquisitionReport, "", {tab, tab, tab, tab, 'Y', 'Y'}},
      {"disposals", DisposalReport, "", {tab, tab, tab, tab, tab, tab}},
      {"vendor listing", VendorListing, "", {tab, tab, 'Y', 'Y'}},
      {"customer listing", CustomerListing, "", {tab, tab, 'Y', 'Y'}},
      {"technician listing", TechnicianListing, "", {tab, tab, 'Y', 'Y', 'Y'}},
      {"equipment listing", EquipmentListing, "", {tab, tab, 'Y', 'Y'}},
      {"inventory labels", InventoryLabels, "", {tab, tab, tab}},
      {"vendor shipping labels", VendorShippingLabels, "", {tab, tab, tab}},
      {"customer mailing labels", CustomerMailingLabels, "", {tab, tab, tab}},
  };
  LoadReportSettings();
  SetError(0);
  std::vector<std::string> outputs;
  int n = 0;
  for (const ReportRun& run : runs) {
    const std::string file = prefix + std::to_string(++n) + ".TXT";
    HeadlessConsole console;
    SetActiveConsole(&console);
    ResetToolboxState();
    console.Type(run.typed);
    for (int k : run.keys) console.Key(k);
    for (int i = 0; i < 7; ++i) console.Key(key::kDel);
    console.Type(file).Key(key::kF10).Key(key::kEsc);
    try {
      RunReport(run.report());
    } catch (const HeadlessScriptEnded&) {
      ADD_FAILURE() << run.name << ": the report form did not close";
      CloseAllTables();
    }
    SetActiveConsole(nullptr);
    outputs.push_back(Slurp(file));
    EXPECT_FALSE(outputs.back().empty()) << run.name;
  }
  return outputs;
}

// The number of live records of a table.
int Records(int table) {
  EXPECT_EQ(OpenTable(table), 0);
  int count = 0;
  for (GoTop(table); ErrorCode() == 0; NextRecord(table)) ++count;
  CloseAllTables();
  SetError(0);
  return count;
}

class ComplianceReports : public test::HeadlessTest {};

TEST_F(ComplianceReports, TheTwelveReportsAreTheSameWithTheNewTablesFilledOrEmpty) {
  SetSupportDirectory(test::SupportBuildDir().string());
  ASSERT_TRUE(sample::GenerateShop({1, 300, 30}, 7).complete);
  InitCatalogue();
  // The sample fills every one of the new tables.
  for (int table : {kRefrigerantProperties, kAppliances, kChargeRevisions, kServiceEvents, kCertificates})
    EXPECT_GT(Records(table), 0) << TableFileName(table);
  const std::vector<std::string> filled = WriteEveryReport("F");
  // As a shop from before them: the new tables' files gone (made anew,
  // empty, when the reports open the data files).
  for (int table : {kRefrigerantProperties, kAppliances, kChargeRevisions, kServiceEvents, kCertificates}) {
    std::filesystem::remove(TableFileName(table));
    for (int index = 1; index <= IndexCount(table); ++index) std::filesystem::remove(IndexFileName(table, index));
  }
  const std::vector<std::string> empty = WriteEveryReport("E");
  EXPECT_EQ(Records(kAppliances), 0);
  ASSERT_EQ(empty.size(), filled.size());
  for (std::size_t i = 0; i < filled.size(); ++i) EXPECT_EQ(empty[i], filled[i]) << "report " << i + 1;
}

}  // namespace
}  // namespace kelvo
