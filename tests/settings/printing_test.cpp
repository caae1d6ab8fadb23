// A printer defined in Program Settings, chosen with its port, prints a
// report through a real (private) CUPS scheduler: the job's bytes are the
// report's bytes, framed by the printer's control strings.
#include <gtest/gtest.h>

#include "reports/report_fixture.h"
#include "reports/stock_reports.h"
#include "reports/transaction_reports.h"
#include "shell/ui/messages.h"
#include "support/private_cups.h"

namespace kelvo::test {
namespace {

const std::string kNormal = std::string("\x1b\x40\x00\x00\x00\x00\x00\x00", 8);
const std::string kCondensed = std::string("\x0f\x00\x00\x00\x00\x00\x00\x00", 8);

class PrintingTest : public ReportTest {
 protected:
  static void SetUpTestSuite() {
    cups_ = new PrivateCups();
    if (cups_->Running()) queue_ready_ = cups_->AddRawQueue("kelvoq");
  }
  static void TearDownTestSuite() {
    delete cups_;
    cups_ = nullptr;
  }
  void SetUp() override {
    ReportTest::SetUp();
    ASSERT_TRUE(cups_->Running()) << cups_->Error();
    ASSERT_TRUE(queue_ready_);
    MapPrinterPort(1, "kelvoq");
    AddRecords(kRefrigerants, {{"R-22", "Chlorodifluoromethane"}, {"R-134A", "Tetrafluoroethane"}});
    AddRecords(kJobUsage, {{"J-100", "19930315", "Pat Smith", "Acme Foods", "", "", "", "", "", "", "R-22",
                            Num("3.00", 8), Num("1.00", 8), Num("2.00", 12)}});
    AddRecords(kPrinters, {{"EPSON FX", "27", "64", "0", "0", "0", "0", "0", "0", "15"}});
  }
  // The configuration as Program Settings stores it, then the settings
  // loaded from it as at start-up.
  void Configure(const std::string& width) {
    AddRecords(kConfiguration, {{"Cold Air Service", "", "", "", "", "", "EPSON FX", "1", width, "66", "C:\\DOS"}});
    LoadReportSettings();
    ASSERT_EQ(ErrorCode(), 0);
  }
  // Runs a report once to a file and once to the printer; gives the file's
  // text and the bytes of the job the spooler received (empty: none).
  std::pair<std::string, std::string> FileAndJob(const ReportDefinition& report, int destination_tabs) {
    for (int i = 0; i < destination_tabs; ++i) console_.Key(key::kTab);
    TypeDestination("OUT.TXT");
    console_.Key(key::kF10).Key(key::kEsc);
    Run(report);
    std::size_t jobs = cups_->JobFiles().size();
    for (int i = 0; i < destination_tabs; ++i) console_.Key(key::kTab);
    console_.Key(key::kF10).Key(key::kEsc);
    Run(report);
    std::string job = cups_->JobFiles().size() == jobs + 1 ? cups_->NewestJobData() : std::string();
    return {ReadFile("OUT.TXT"), job};
  }

  static PrivateCups* cups_;
  static bool queue_ready_;
};
PrivateCups* PrintingTest::cups_ = nullptr;
bool PrintingTest::queue_ready_ = false;

TEST_F(PrintingTest, EightyColumnReportArrivesByteForByteBetweenNormalStrings) {
  Configure("80");
  auto [text, job] = FileAndJob(InventoryReport(), 5);
  ASSERT_NE(text.find("R-134A"), std::string::npos);
  EXPECT_EQ(job, kNormal + text + kNormal);
}

TEST_F(PrintingTest, WideReportSwitchesAnEightyColumnPrinterToCondensed) {
  Configure("80");
  auto [text, job] = FileAndJob(JobUsageReport(), 6);
  ASSERT_NE(text.find("J-100"), std::string::npos);
  EXPECT_EQ(job, kCondensed + text + kNormal);
}

TEST_F(PrintingTest, WideReportOnAWidePrinterSendsOnlyTheClosingNormalString) {
  Configure("132");
  auto [text, job] = FileAndJob(JobUsageReport(), 6);
  EXPECT_EQ(job, text + kNormal);
}

TEST_F(PrintingTest, StoppedQueueSaysThePrinterIsOffLineAndPrintsNothing) {
  Configure("80");
  std::size_t jobs = cups_->JobFiles().size();
  ASSERT_TRUE(cups_->Stop("kelvoq"));
  for (int i = 0; i < 5; ++i) console_.Key(key::kTab);
  console_.Key(key::kF10)
      .Then([&] { EXPECT_TRUE(Shown("Printer is off line! Please fix and retry the report")); })
      .Key(' ')
      .Key(key::kEsc);
  Run(InventoryReport());
  ASSERT_TRUE(cups_->Start("kelvoq"));
  EXPECT_EQ(cups_->JobFiles().size(), jobs);
}

}  // namespace
}  // namespace kelvo::test
