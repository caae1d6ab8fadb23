// The GWP table's first rows: the blends' values worked out from their
// compositions match the values published for them (whole numbers), the
// pure substances carry theirs exactly, and the rows put each refrigerant
// under the leak-repair rule it belongs to.
#include "domain/compliance/gwp_seed.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/calendar.h"

namespace kelvo::compliance {
namespace {

std::map<std::string, GwpRow> RowsByType() {
  std::map<std::string, GwpRow> rows;
  for (const GwpRow& row : SeedGwpRows()) rows.emplace(row.reftype, row);
  return rows;
}

// Whether a row's value, worked out to one decimal, is the published value
// to the precision it is published with (half a unit of its last digit):
// R-454B's AR5 value 0.689 * 677 = 466.453 is 466.5 in the table and 466
// as published.
::testing::AssertionResult Matches(const Quantity& value, const char* published) {
  std::string text = published;
  std::size_t point = text.find('.');
  int decimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
  std::int64_t half_unit = 500'000;
  for (int i = 0; i < decimals; ++i) half_unit /= 10;
  std::int64_t difference = value.Millionths() - Quantity::FromText(published)->Millionths();
  if (difference <= half_unit && -difference <= half_unit) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << value.Plain(6) << " is not " << published;
}

TEST(GwpSeedTest, ValuesMatchThePublishedOnes) {
  // Published AR4, AR5 and US (AR4 for HFCs, 40 CFR 84.64(b) for others;
  // "0" where the US rule gives an ODS none) values; AR5 has none for
  // propane, and gives "<1" for HFO-1234yf.
  const struct {
    const char* type;
    char ods_class;
    bool hfc;
    const char* ar4;
    const char* ar5;
    const char* us;
  } published[] = {
      {"R-12", '1', false, "10900", "10200", "0"},   {"R-22", '2', false, "1810", "1760", "0"},
      {"R-502", '1', false, "4657", "4786", "0"},    {"R-134a", ' ', true, "1430", "1300", "1430"},
      {"R-404A", ' ', true, "3922", "3943", "3922"}, {"R-407C", ' ', true, "1774", "1624", "1774"},
      {"R-410A", ' ', true, "2088", "1924", "2088"}, {"R-507A", ' ', true, "3985", "3985", "3985"},
      {"R-32", ' ', true, "675", "677", "675"},      {"R-454B", ' ', true, "466", "466", "465"},
      {"R-513A", ' ', true, "631", "572", "630"},    {"R-448A", ' ', true, "1387", "1273", "1386"},
      {"R-449A", ' ', true, "1397", "1282", "1396"}, {"R-1234yf", ' ', false, "4", "0", "1"},
      {"R-290", ' ', false, "3", nullptr, "3.3"},    {"R-744", ' ', false, "1", "1", "1"},
      {"R-717", ' ', false, "0", "0", "1"},
  };
  std::map<std::string, GwpRow> rows = RowsByType();
  for (const auto& p : published) {
    ASSERT_TRUE(rows.count(p.type)) << p.type;
    const GwpRow& row = rows.at(p.type);
    EXPECT_EQ(row.ods_class, p.ods_class) << p.type;
    EXPECT_EQ(row.hfc, p.hfc) << p.type;
    EXPECT_TRUE(Matches(row.gwp_ar4, p.ar4)) << p.type;
    if (p.ar5 != nullptr) {
      EXPECT_TRUE(Matches(row.gwp_ar5, p.ar5)) << p.type;
    }
    EXPECT_TRUE(Matches(row.gwp_us, p.us)) << p.type;
  }
  // The table's one decimal: a blend keeps its computed tenth
  // (0.44*3500 + 0.52*4470 + 0.04*1430), rounded half up from the exact sum.
  EXPECT_EQ(rows.at("R-404A").gwp_ar4.Plain(6), "3921.600000");
  EXPECT_EQ(rows.at("R-454B").gwp_us.Plain(6), "465.400000");   // 465.386
  EXPECT_EQ(rows.at("R-454B").gwp_ar5.Plain(6), "466.500000");  // 466.453
}

TEST(GwpSeedTest, TheSampleShopsOtherTypesHaveRows) {
  std::map<std::string, GwpRow> rows = RowsByType();
  const struct {
    const char* type;
    char ods_class;
    bool hfc;
    const char* ar4;
  } extra[] = {
      {"R-11", '1', false, "4750"},  {"R-123", '2', false, "77"}, {"R-422D", ' ', true, "2729"},
      {"R-438A", ' ', true, "2265"}, {"R-600a", ' ', false, "3"},
  };
  for (const auto& e : extra) {
    ASSERT_TRUE(rows.count(e.type)) << e.type;
    EXPECT_EQ(rows.at(e.type).ods_class, e.ods_class) << e.type;
    EXPECT_EQ(rows.at(e.type).hfc, e.hfc) << e.type;
    EXPECT_TRUE(Matches(rows.at(e.type).gwp_ar4, e.ar4)) << e.type;
  }
}

TEST(GwpSeedTest, OneRowPerTypeInAFixedOrder) {
  std::vector<GwpRow> rows = SeedGwpRows();
  std::set<std::string> types;
  for (const GwpRow& row : rows) {
    EXPECT_TRUE(types.insert(row.reftype).second) << row.reftype;
    EXPECT_LE(row.reftype.size(), 30u);                           // REFTYPE C30
    EXPECT_FALSE(row.gwp_ar4.Text(1, 8).empty()) << row.reftype;  // N8,1
  }
  EXPECT_EQ(rows.front().reftype, SeedGwpRows().front().reftype);
}

// Each row under the rule it belongs to, on a 100 lb commercial
// refrigeration appliance in 2026.
TEST(GwpSeedTest, RowsPutRefrigerantsUnderTheirRule) {
  const std::map<std::string, CoveringRule> expected = {
      {"R-12", CoveringRule::kOds82_157},   {"R-22", CoveringRule::kOds82_157},   {"R-502", CoveringRule::kOds82_157},
      {"R-11", CoveringRule::kOds82_157},   {"R-123", CoveringRule::kOds82_157},  {"R-134a", CoveringRule::kHfc84_106},
      {"R-404A", CoveringRule::kHfc84_106}, {"R-407C", CoveringRule::kHfc84_106}, {"R-410A", CoveringRule::kHfc84_106},
      {"R-507A", CoveringRule::kHfc84_106}, {"R-32", CoveringRule::kHfc84_106},   {"R-454B", CoveringRule::kHfc84_106},
      {"R-513A", CoveringRule::kHfc84_106}, {"R-448A", CoveringRule::kHfc84_106}, {"R-449A", CoveringRule::kHfc84_106},
      {"R-422D", CoveringRule::kHfc84_106}, {"R-438A", CoveringRule::kHfc84_106}, {"R-1234yf", CoveringRule::kNone},
      {"R-290", CoveringRule::kNone},       {"R-600a", CoveringRule::kNone},      {"R-744", CoveringRule::kNone},
      {"R-717", CoveringRule::kNone},
  };
  std::vector<GwpRow> rows = SeedGwpRows();
  EXPECT_EQ(rows.size(), expected.size());
  for (const GwpRow& row : rows) {
    ApplianceFacts appliance;
    appliance.category = 'R';
    appliance.full_charge = *Quantity::FromText("100");
    appliance.refrigerant = RefrigerantFactsOf(row);
    EXPECT_TRUE(appliance.refrigerant.known);
    ASSERT_TRUE(expected.count(row.reftype)) << row.reftype;
    EXPECT_EQ(RuleCovering(appliance, TextToDay("06-01-2026")), expected.at(row.reftype)) << row.reftype;
  }
}

}  // namespace
}  // namespace kelvo::compliance
