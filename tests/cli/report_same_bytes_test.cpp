// Each of the twelve reports written by `kelvo report` is, byte for byte,
// the file the screens write for the same selection: the selection typed
// into the report's form (headless) and given as options, over a sample
// shop's records.
#include <map>

#include "cli/cli_fixture.h"
#include "cli/report_names.h"
#include "core/error_cell.h"
#include "data_screens/report/report_settings.h"
#include "sample/sample_shop.h"

namespace kelvo::test {
namespace {

using cli::OptionKind;
using cli::ReportName;

class ReportSameBytesTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    sample::ShopSize size;
    ASSERT_TRUE(sample::PresetSize("small", size));
    const sample::Outcome outcome = sample::GenerateShop(size, 7);
    ASSERT_TRUE(outcome.complete) << outcome.message;
    InitCatalogue();
    // The screens' settings are the shop's own, as the command line reads them.
    LoadReportSettings();
    ASSERT_EQ(ErrorCode(), 0);
  }

  // Types the selection into the report's form, field by field, then the
  // destination, F10 and Esc; the options for the same selection.
  std::string Select(const ReportName& report, const std::map<std::string, std::string>& given) {
    std::string args;
    const ReportDefinition definition = report.definition();
    for (int field = 1; field < definition.destination_field; ++field) {
      const cli::ReportOption* option = nullptr;
      for (const cli::ReportOption& o : report.options)
        if (o.field == field && given.count(std::string(o.name))) option = &o;
      if (option == nullptr) {
        console_.Key(key::kTab);
        continue;
      }
      const std::string& value = given.at(std::string(option->name));
      args += " " + std::string(option->name);
      switch (option->kind) {
        case OptionKind::kSwitch:
          console_.Type("Y");
          break;
        case OptionKind::kDate:
          // Given as YYYY-MM-DD, typed as MMDDYYYY (which moves on by itself).
          console_.Type(value.substr(5, 2) + value.substr(8, 2) + value.substr(0, 4));
          args += " " + value;
          break;
        case OptionKind::kText:
          console_.Type(value).Key(key::kTab);
          args += " " + ShellQuote(value);
          break;
      }
    }
    TypeDestination("SCREENS.TXT");
    console_.Key(key::kF10).Key(key::kEsc);
    return args;
  }

  void ExpectSameBytes(std::string_view name, const std::map<std::string, std::string>& given) {
    const ReportName* report = cli::FindReport(name);
    ASSERT_NE(report, nullptr) << name;
    SCOPED_TRACE(std::string(name));
    const std::string args = Select(*report, given);
    Run(report->definition());
    const std::string screens = ReadFile("SCREENS.TXT");
    ASSERT_FALSE(screens.empty());
    std::filesystem::remove("SCREENS.TXT");
    const CommandResult r = Kelvo("report " + std::string(name) + args + " " + Dir());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, screens) << "kelvo report " << name << args;
  }
};

TEST_F(ReportSameBytesTest, EveryReportWithoutOptions) {
  for (const ReportName& report : cli::ReportNames()) {
    if (report.name == "audit-trail") {
      ExpectSameBytes(report.name, {{"--type", "R-22"}});  // the one required field
    } else {
      ExpectSameBytes(report.name, {});
    }
  }
}

TEST_F(ReportSameBytesTest, EveryReportWithItsOptions) {
  const std::pair<std::string_view, std::map<std::string, std::string>> cases[] = {
      {"inventory", {{"--first", "R-2"}, {"--last", "R-410A"}, {"--storage", ""}, {"--vendor-details", ""}}},
      {"audit-trail", {{"--type", "r-4"}, {"--from", "2025-03-01"}, {"--to", "2025-09-30"}}},
      {"job-usage", {{"--from", "2025-02-01"}, {"--to", "2025-06-30"}, {"--first", "R-2"}, {"--last", "R-410A"}}},
      {"acquisitions", {{"--from", "2025-01-15"}, {"--vendor-details", ""}, {"--comments", ""}}},
      {"disposals", {{"--to", "2025-10-31"}, {"--vendor-details", ""}, {"--comments", ""}}},
      {"vendors", {{"--first", "b"}, {"--contacts", ""}, {"--products", ""}}},
      {"customers", {{"--last", "M"}, {"--contact", ""}, {"--equipment", ""}}},
      {"technicians", {{"--address", ""}, {"--certified-by", ""}, {"--comments", ""}}},
      {"equipment", {{"--address", ""}, {"--certified-by", ""}}},
      {"inventory-labels", {{"--first", "R-22"}, {"--last", "R-410A"}, {"--count", "2"}}},
      {"vendor-labels", {{"--last", "L"}, {"--count", "3"}}},
      {"customer-labels", {{"--first", "K"}, {"--count", "2"}}},
  };
  for (const auto& [name, given] : cases) ExpectSameBytes(name, given);
}

}  // namespace
}  // namespace kelvo::test
