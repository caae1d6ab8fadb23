// The leak-repair rules against cases worked by hand from 40 CFR 82.152,
// 82.157, 84.102 and 84.106: which rule covers an appliance, its
// threshold, and both leak-rate methods.
#include "domain/compliance/leak_rules.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/calendar.h"

namespace kelvo::compliance {
namespace {

int D(const char* mm_dd_yyyy) { return TextToDay(mm_dd_yyyy); }
Quantity Q(const char* text) { return *Quantity::FromText(text); }

RefrigerantFacts Refrigerant(char ods_class, bool hfc, const char* gwp_us, bool known = true) {
  RefrigerantFacts facts;
  facts.known = known;
  facts.ods_class = ods_class;
  facts.hfc = hfc;
  facts.gwp_us = Q(gwp_us);
  return facts;
}
// R-22's US GWP is "0". Even with its AR4 value of 1810 stored, a refrigerant that is solely an
// ODS stays out of 84.106, so it can only fall under 82.157 at 50 lb or more.
const RefrigerantFacts kR22 = Refrigerant('2', false, "0");
const RefrigerantFacts kR502 = Refrigerant('1', false, "0");
// Carries both an ODS class and the HFC flag, so it can fall under either rule. In 2026 it is
// 84.106 at 15 lb and 82.157 at 50 lb.
const RefrigerantFacts kR402A = Refrigerant('2', true, "2788");  // HCFC-22 with HFC-125 and propane
const RefrigerantFacts kR404A = Refrigerant(' ', true, "3922");
// The GWPs of 1 and 3.3 sit under the 84.106 line of "above 53", so at 100 lb in 2026 these two
// fall under no rule.
const RefrigerantFacts kR1234yf = Refrigerant(' ', false, "1");
const RefrigerantFacts kR290 = Refrigerant(' ', false, "3.3");

ApplianceFacts Appliance(char category, const char* full_charge, RefrigerantFacts refrigerant, char method = 'A') {
  ApplianceFacts facts;
  facts.category = category;
  facts.full_charge = Q(full_charge);
  facts.refrigerant = refrigerant;
  facts.leak_rate_method = method;
  return facts;
}

// Event kinds, as the cases use them: 'A' leak addition, 'I' installation charge, 'F' retrofit
// charge, 'S' seasonal addition, 'V' seasonal removal, 'R' removal for service, 'D' disposal. Only
// 'A' takes a rate. same_leak chains an addition back through earlier additions marked as the same
// leak.
ServiceEventFacts Event(char kind, const char* date, const char* lb, bool same_leak = false) {
  ServiceEventFacts event;
  event.day = D(date);
  event.kind = kind;
  event.lb_added = Q(lb);
  event.same_leak = same_leak;
  return event;
}
ServiceEventFacts Add(const char* date, const char* lb, bool same_leak = false) {
  return Event('A', date, lb, same_leak);
}

struct CoverageCase {
  const char* name;
  char category;
  const char* full_charge;
  RefrigerantFacts refrigerant;
  const char* date;
  CoveringRule expected;
};

TEST(LeakRulesTest, RuleCoveringFollowsTheApplicabilityParagraphs) {
  using enum CoveringRule;
  // The boundaries checked are 50.00 against 49.99 lb for 82.157, 15.00 against 14.99 lb for
  // 84.106, and the days 01-01-2019, 04-10-2020 and 01-01-2026 on which coverage starts or ends.
  // Each boundary is checked on both sides of the line.
  const CoverageCase cases[] = {
      // 82.157(a): 50 lb or more of a class I or II refrigerant or a blend holding one.
      {"R-22 at 50 lb", 'R', "50.00", kR22, "03-01-2026", kOds82_157},
      {"R-22 at 49.99 lb", 'R', "49.99", kR22, "03-01-2026", kNone},
      {"R-22 at 20 lb, solely an ODS: not 84.106", 'R', "20.00", kR22, "03-01-2026", kNone},
      {"R-22 with its AR4 GWP stored, still solely an ODS", 'C', "20.00", Refrigerant('2', false, "1810"), "03-01-2026",
       kNone},
      {"R-502 (class I blend) at 50 lb", 'C', "50.00", kR502, "03-01-2026", kOds82_157},
      {"R-22 residential: 82.157 has no subsector exclusion", 'H', "60.00", kR22, "03-01-2026", kOds82_157},
      {"R-22 on the day before 82.157 applied", 'R', "80.00", kR22, "12-31-2018", kNone},
      {"R-22 on the day 82.157 applied", 'R', "80.00", kR22, "01-01-2019", kOds82_157},
      // 82.157(a) before April 10, 2020 also held substitutes.
      {"R-404A at 50 lb on 01-01-2019", 'R', "50.00", kR404A, "01-01-2019", kOds82_157},
      {"R-404A at 50 lb on 04-09-2020", 'R', "50.00", kR404A, "04-09-2020", kOds82_157},
      {"R-404A at 50 lb on 04-10-2020", 'R', "50.00", kR404A, "04-10-2020", kNone},
      {"R-404A at 49.99 lb on 04-09-2020", 'R', "49.99", kR404A, "04-09-2020", kNone},
      // 84.106(a): 15 lb or more of an HFC or a GWP above 53, from 2026.
      {"R-404A at 15 lb on 01-01-2026", 'R', "15.00", kR404A, "01-01-2026", kHfc84_106},
      {"R-404A at 15 lb on 12-31-2025", 'R', "15.00", kR404A, "12-31-2025", kNone},
      {"R-404A at 500 lb on 12-31-2025", 'I', "500.00", kR404A, "12-31-2025", kNone},
      {"R-404A at 14.99 lb", 'R', "14.99", kR404A, "06-01-2026", kNone},
      {"R-404A in transport", 'T', "15.00", kR404A, "06-01-2026", kHfc84_106},
      {"R-404A comfort cooling", 'C', "15.00", kR404A, "06-01-2026", kHfc84_106},
      {"R-404A other", 'O', "15.00", kR404A, "06-01-2026", kHfc84_106},
      {"R-404A industrial", 'I', "15.00", kR404A, "06-01-2026", kHfc84_106},
      {"R-410A residential air conditioning", 'H', "100.00", kR404A, "06-01-2026", kNone},
      {"a blend of an ODS and an HFC at 15 lb", 'C', "15.00", kR402A, "06-01-2026", kHfc84_106},
      {"a blend of an ODS and an HFC at 50 lb: 82.157", 'C', "50.00", kR402A, "06-01-2026", kOds82_157},
      {"a blend of an ODS and an HFC at 49.99 lb in 2025", 'C', "49.99", kR402A, "12-31-2025", kNone},
      {"a blend of an ODS and an HFC, residential, 30 lb", 'H', "30.00", kR402A, "06-01-2026", kNone},
      {"R-1234yf (GWP 1)", 'R', "100.00", kR1234yf, "06-01-2026", kNone},
      {"R-290 (GWP 3.3)", 'R', "100.00", kR290, "06-01-2026", kNone},
      {"a substitute at GWP 53", 'R', "100.00", Refrigerant(' ', false, "53"), "06-01-2026", kNone},
      {"a substitute at GWP 53.1", 'R', "100.00", Refrigerant(' ', false, "53.1"), "06-01-2026", kHfc84_106},
      {"an unknown refrigerant", 'R', "100.00", Refrigerant(' ', true, "3922", false), "06-01-2026", kNone},
      {"an unknown refrigerant of ODS facts", 'R', "100.00", Refrigerant('2', false, "0", false), "06-01-2026", kNone},
      {"a blank full charge", 'R', "", kR404A, "06-01-2026", kNone},
  };
  for (const CoverageCase& c : cases) {
    // The default method 'A' is used for every case; coverage is decided from the category,
    // charge, refrigerant and day alone.
    ApplianceFacts appliance = Appliance(c.category, c.full_charge, c.refrigerant);
    EXPECT_EQ(RuleCovering(appliance, D(c.date)), c.expected) << c.name;
  }
}

TEST(LeakRulesTest, RuleNames) {
  // The § sign is part of the expected text; kNone maps to an empty name.
  EXPECT_EQ(RuleName(CoveringRule::kOds82_157), "§82.157");
  EXPECT_EQ(RuleName(CoveringRule::kHfc84_106), "§84.106");
  EXPECT_EQ(RuleName(CoveringRule::kNone), "");
}

// Thresholds are in hundredths of a percent, so 2000 is 20.00%. An unrecognized category such as
// '?' takes the other-appliances threshold and name.
TEST(LeakRulesTest, ThresholdsByCategory) {
  const struct {
    char category;
    std::int64_t threshold;
    const char* name;
  } cases[] = {
      {'R', 2000, "commercial refrigeration"},
      {'I', 3000, "industrial process refrigeration"},
      {'C', 1000, "comfort cooling"},
      {'T', 1000, "refrigerated transport"},
      {'O', 1000, "other appliances"},
      {'H', 1000, "residential or light-commercial air conditioning and heat pumps"},
      {'?', 1000, "other appliances"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ThresholdHundredths(c.category), c.threshold) << c.category;
    EXPECT_EQ(CategoryName(c.category), c.name) << c.category;
  }
}

// A rate at its threshold does not exceed it; one hundredth more does. The
// comparison is on the rounded figure that is stored and shown.
TEST(LeakRulesTest, ExceedsOnlyAboveTheThreshold) {
  const struct {
    char category;
    const char* full_charge;
    const char* lb;
    std::int64_t rolling;
    bool exceeds;
  } cases[] = {
      {'R', "100", "20.00", 2000, false}, {'R', "100", "20.01", 2001, true},  {'I', "100", "30.00", 3000, false},
      {'I', "100", "30.01", 3001, true},  {'C', "100", "10.00", 1000, false}, {'C', "100", "10.01", 1001, true},
      {'T', "100", "10.00", 1000, false}, {'T', "100", "10.01", 1001, true},  {'O', "100", "10.00", 1000, false},
      {'O', "100", "10.01", 1001, true},  {'R', "300", "60.01", 2000, false},  // 20.0033% rounds to the threshold
      {'R', "300", "60.02", 2001, true},                                       // 20.0067%
  };
  for (const auto& c : cases) {
    // The rolling method with no history makes the rate lb / charge * 100 in hundredths. For
    // example, 20.01 on 100 gives 2001. With 300 lb, 60.01 gives 20.0033%, which is stored as 2000
    // and so does not exceed: exceedance is judged on the rounded figure.
    ApplianceFacts appliance = Appliance(c.category, c.full_charge, kR404A, 'R');
    LeakFigures figures = FiguresForEvent(appliance, {}, Add("06-01-2026", c.lb));
    EXPECT_EQ(figures.rolling, c.rolling) << c.category << " " << c.lb;
    EXPECT_EQ(figures.exceeds, c.exceeds) << c.category << " " << c.lb;
    // A repair falls due 30 days after the event, which is 06-01-2026 to 07-01-2026 here. When
    // nothing exceeds, repair_due_day is 0.
    EXPECT_EQ(figures.repair_due_day, c.exceeds ? D("07-01-2026") : 0) << c.category << " " << c.lb;
  }
}

struct RateCase {
  const char* name;
  ApplianceFacts appliance;
  std::vector<ServiceEventFacts> history;
  ServiceEventFacts event;
  // The day of a passed follow-up verification test. It restarts only the rolling window; the
  // annualizing day count ignores it.
  std::optional<int> restart;
  int days;
  std::int64_t annualizing;
  std::int64_t rolling;
};

// Annualizing: pounds / full charge / (min(days, 365) / 365) * 100;
// rolling: pounds of leak additions in the window / full charge * 100.
// The full charge is 100 lb throughout, so a rolling rate is the pounds.
TEST(LeakRulesTest, BothMethodsWorkedByHand) {
  // With a 100 lb charge, the rolling figure in hundredths is the pounds times 100. For example,
  // 10 lb is 1000.
  const ApplianceFacts hfc = Appliance('R', "100", kR404A);
  const ApplianceFacts ods = Appliance('R', "100", kR22);
  const ApplianceFacts ods_comfort = Appliance('C', "100", kR22);
  // Each day count runs from the last earlier addition, installation or retrofit charge, or from
  // the start of a same-leak chain, and is capped at 365. Under 84.106, the first calculation from
  // 2026 takes 365 days. Rolling sums leak additions within the last 365 days, excluding the day
  // 365 back.
  const RateCase cases[] = {
      {"84.106, nothing on file: 365 days", hfc, {}, Add("03-01-2026", "10"), {}, 365, 1000, 1000},
      {"84.106, second calculation: 49 days, 5*365/49 = 37.2449",
       hfc,
       {Add("01-11-2026", "5")},
       Add("03-01-2026", "5"),
       {},
       49,
       3724,
       1000},
      {"84.106 first calculation: 365 days though the last addition was 45 days back, window from 2026",
       hfc,
       {Add("12-01-2025", "4")},
       Add("01-15-2026", "3"),
       {},
       365,
       300,
       300},
      {"84.106 first calculation on 01-01-2026 itself",
       hfc,
       {Add("12-31-2025", "4")},
       Add("01-01-2026", "3"),
       {},
       365,
       300,
       300},
      {"82.157 has no first-calculation substitution: 45 days, 3*365/45 = 24.333",
       ods,
       {Add("12-01-2025", "4")},
       Add("01-15-2026", "3"),
       {},
       45,
       2433,
       700},
      {"gap above 365 days: capped, and the old addition out of the window",
       hfc,
       {Add("01-05-2026", "2")},
       Add("03-01-2027", "12"),
       {},
       365,
       1200,
       1200},
      {"exactly 365 days: the addition a year back is out of the rolling window",
       hfc,
       {Add("02-01-2026", "4")},
       Add("02-01-2027", "10"),
       {},
       365,
       1000,
       1000},
      {"364 days: 10*365/364 = 10.0275, the earlier addition in the window",
       hfc,
       {Add("02-01-2026", "4")},
       Add("01-31-2027", "10"),
       {},
       364,
       1003,
       1400},
      {"across February 29: 366 days capped at 365",
       hfc,
       {Add("03-01-2027", "5")},
       Add("03-01-2028", "10"),
       {},
       365,
       1000,
       1000},
      {"across February 29: 365 days to 02-29-2028, out of the window",
       hfc,
       {Add("03-01-2027", "5")},
       Add("02-29-2028", "10"),
       {},
       365,
       1000,
       1000},
      {"across February 29: 364 days to 02-28-2028",
       hfc,
       {Add("03-01-2027", "5")},
       Add("02-28-2028", "10"),
       {},
       364,
       1003,
       1500},
      {"14 days over February 29, 2028: 2*365/14 = 52.1429",
       hfc,
       {Add("01-10-2026", "1"), Add("02-20-2028", "1")},
       Add("03-05-2028", "2"),
       {},
       14,
       5214,
       300},
      {"13 days over February 2027: 2*365/13 = 56.1538",
       hfc,
       {Add("01-10-2026", "1"), Add("02-20-2027", "1")},
       Add("03-05-2027", "2"),
       {},
       13,
       5615,
       300},
      {"same leak: 4 + 2 lb over the 92 days from 02-01, 6*365/92 = 23.8043",
       hfc,
       {Add("02-01-2026", "3"), Add("05-01-2026", "4")},
       Add("05-04-2026", "2", true),
       {},
       92,
       2380,
       900},
      {"not the same leak: 2 lb over 3 days, 2*365/3 = 243.333",
       hfc,
       {Add("02-01-2026", "3"), Add("05-01-2026", "4")},
       Add("05-04-2026", "2"),
       {},
       3,
       24333,
       900},
      {"a chain of three: 7 lb over 98 days, 7*365/98 = 26.0714",
       hfc,
       {Add("02-01-2026", "3"), Add("05-01-2026", "4"), Add("05-04-2026", "2", true)},
       Add("05-10-2026", "1", true),
       {},
       98,
       2607,
       1000},
      {"a chain back to the first addition on file: 365 days",
       hfc,
       {Add("02-01-2026", "3")},
       Add("02-05-2026", "2", true),
       {},
       365,
       500,
       500},
      {"two additions on one day are one: 3 lb over 61 days, 3*365/61 = 17.9508",
       hfc,
       {Add("04-01-2026", "3"), Add("06-01-2026", "2")},
       Add("06-01-2026", "1"),
       {},
       61,
       1795,
       600},
      {"installation charge: marks the day, adds no pounds; 5*365/60 = 30.4167",
       ods,
       {Event('I', "03-01-2026", "100")},
       Add("04-30-2026", "5"),
       {},
       60,
       3042,
       500},
      {"84.106 after an installation in 2026: the first calculation takes 365 days",
       hfc,
       {Event('I', "03-01-2026", "100")},
       Add("04-30-2026", "5"),
       {},
       365,
       500,
       500},
      {"84.106 after an installation, second calculation: 61 days, install not summed",
       hfc,
       {Event('I', "03-01-2026", "100"), Add("04-01-2026", "2")},
       Add("06-01-2026", "3"),
       {},
       61,
       1795,
       500},
      {"retrofit charge: marks the day, adds no pounds; 4*365/30 = 48.6667",
       ods,
       {Add("01-10-2026", "10"), Event('F', "02-01-2026", "90")},
       Add("03-03-2026", "4"),
       {},
       30,
       4867,
       1400},
      {"a same-leak chain stops at a retrofit charge",
       ods,
       {Add("01-10-2026", "10"), Event('F', "02-01-2026", "90")},
       Add("03-03-2026", "4", true),
       {},
       30,
       4867,
       1400},
      {"seasonal removal and addition: neither days nor pounds; 5*365/300 = 6.0833",
       ods_comfort,
       {Add("01-05-2026", "2"), Event('V', "04-01-2026", "0"), Event('S', "10-01-2026", "20")},
       Add("11-01-2026", "5"),
       {},
       300,
       608,
       700},
      {"removals for service and disposal add nothing",
       ods,
       {Add("01-05-2026", "2"), Event('R', "03-01-2026", "0"), Event('D', "04-01-2026", "0")},
       Add("11-01-2026", "5"),
       {},
       300,
       608,
       700},
      {"exactly at 20% by annualizing: 4 lb over 73 days",
       hfc,
       {Add("01-20-2026", "1")},
       Add("04-03-2026", "4"),
       {},
       73,
       2000,
       500},
      {"one hundredth past 20% by annualizing: 4.002 lb over 73 days",
       hfc,
       {Add("01-20-2026", "1")},
       Add("04-03-2026", "4.002"),
       {},
       73,
       2001,
       500},
      {"events after the event are not looked at",
       hfc,
       {Add("01-11-2026", "5"), Add("03-02-2026", "50"), Event('I', "03-02-2026", "1")},
       Add("03-01-2026", "5"),
       {},
       49,
       3724,
       1000},
      // The rolling window restarts after a passed follow-up verification test.
      {"rolling: restart at a follow-up test on 04-10",
       hfc,
       {Add("02-01-2026", "15"), Add("03-01-2026", "10")},
       Add("06-01-2026", "3"),
       D("04-10-2026"),
       92,
       1190,
       300},
      {"rolling: the recharge on the test's day went in before the test",
       hfc,
       {Add("02-01-2026", "15"), Add("03-01-2026", "10"), Add("04-10-2026", "6")},
       Add("06-01-2026", "3"),
       D("04-10-2026"),
       52,
       2106,
       300},
      {"rolling: the day after the test is inside",
       hfc,
       {Add("02-01-2026", "15"), Add("04-11-2026", "6")},
       Add("06-01-2026", "3"),
       D("04-10-2026"),
       51,
       2147,
       900},
      {"rolling: a test more than 365 days back leaves the 365-day window",
       hfc,
       {Add("01-20-2026", "1"), Add("03-01-2026", "10"), Add("03-02-2026", "4")},
       Add("03-01-2027", "1"),
       D("02-15-2026"),
       364,
       100,
       500},
      {"rolling: a test dated after the event is not the last before it",
       hfc,
       {Add("02-01-2026", "15")},
       Add("03-01-2026", "3"),
       D("03-05-2026"),
       28,
       3911,
       1800},
  };
  for (const RateCase& c : cases) {
    // For example, the restart case on 04-10: there are 92 days from 03-01 to 06-01, and 3 * 365 /
    // 92 = 11.902% gives 1190. Rolling keeps only the 3 lb after the test, giving 300.
    LeakFigures figures = FiguresForEvent(c.appliance, c.history, c.event, c.restart);
    EXPECT_TRUE(figures.calculated) << c.name;
    EXPECT_EQ(figures.days, c.days) << c.name;
    EXPECT_EQ(figures.annualizing, c.annualizing) << c.name;
    EXPECT_EQ(figures.rolling, c.rolling) << c.name;
    // The history in any order gives the same figures.
    std::vector<ServiceEventFacts> reversed(c.history.rbegin(), c.history.rend());
    LeakFigures again = FiguresForEvent(c.appliance, reversed, c.event, c.restart);
    EXPECT_EQ(again.days, c.days) << c.name;
    EXPECT_EQ(again.annualizing, c.annualizing) << c.name;
    EXPECT_EQ(again.rolling, c.rolling) << c.name;
  }
}

TEST(LeakRulesTest, TheBindingMethodIsTheAppliances) {
  std::vector<ServiceEventFacts> history = {Add("02-01-2026", "15"), Add("05-01-2026", "4")};
  ServiceEventFacts event = Add("05-11-2026", "2");  // 2*365/10 = 73.00%; rolling 21.00%
  // Industrial's threshold is 30%. Annualizing gives 2 * 365 / 10 = 73.00%, which exceeds it.
  // Rolling sums 15 + 4 + 2 = 21 lb, which stays under it.
  LeakFigures annualizing = FiguresForEvent(Appliance('I', "100", kR404A, 'A'), history, event);
  EXPECT_EQ(annualizing.used, 'A');
  EXPECT_EQ(annualizing.annualizing, 7300);
  EXPECT_EQ(annualizing.rolling, 2100);
  EXPECT_TRUE(annualizing.exceeds);
  // Both calls compute both figures alike. Only `used`, `exceeds` and the repair day follow the
  // appliance's method.
  LeakFigures rolling = FiguresForEvent(Appliance('I', "100", kR404A, 'R'), history, event);
  EXPECT_EQ(rolling.used, 'R');
  EXPECT_FALSE(rolling.exceeds);  // 21% is under industrial process refrigeration's 30%
  EXPECT_EQ(rolling.repair_due_day, 0);
}

TEST(LeakRulesTest, FiguresCarryTheRuleThresholdAndCharge) {
  LeakFigures covered = FiguresForEvent(Appliance('C', "40.5", kR404A), {}, Add("07-01-2026", "5"));
  EXPECT_EQ(covered.rule, CoveringRule::kHfc84_106);
  EXPECT_EQ(covered.threshold, 1000);
  EXPECT_EQ(covered.full_charge, Q("40.5"));
  // 5 / 40.5 * 100 = 12.345679%, rounded to hundredths, is 1235. This is above comfort cooling's
  // 1000.
  EXPECT_EQ(covered.rolling, 1235);  // 5 / 40.5 = 12.345679%
  EXPECT_TRUE(covered.exceeds);
  // 07-01-2026 plus 30 days is 07-31-2026.
  EXPECT_EQ(covered.repair_due_day, D("07-31-2026"));

  // Not covered: the figures are worked out, nothing exceeds.
  LeakFigures uncovered = FiguresForEvent(Appliance('C', "40.5", kR404A), {}, Add("07-01-2025", "5"));
  // In 2025, 84.106 does not yet apply, so the rule is kNone. The rates are still computed, but
  // exceeds stays false and no repair day is set.
  EXPECT_TRUE(uncovered.calculated);
  EXPECT_EQ(uncovered.rule, CoveringRule::kNone);
  EXPECT_EQ(uncovered.rolling, 1235);
  EXPECT_FALSE(uncovered.exceeds);
  EXPECT_EQ(uncovered.repair_due_day, 0);
}

TEST(LeakRulesTest, RatesRoundHalfAwayFromZero) {
  const ApplianceFacts small = Appliance('O', "8", kR404A);
  // 0.01 / 8 = 0.125%, or 12.5 hundredths, which rounds to 13. The negative correction rounds to
  // -13, away from zero rather than up.
  EXPECT_EQ(FiguresForEvent(small, {}, Add("07-01-2026", "0.01")).rolling, 13);    // 0.125%
  EXPECT_EQ(FiguresForEvent(small, {}, Add("07-01-2026", "-0.01")).rolling, -13);  // a correction
  // 1 / 3 is 33.333%, giving 3333. 2 / 3 is 66.667%, which rounds up to 6667.
  EXPECT_EQ(FiguresForEvent(Appliance('O', "3", kR404A), {}, Add("07-01-2026", "1")).rolling, 3333);
  EXPECT_EQ(FiguresForEvent(Appliance('O', "3", kR404A), {}, Add("07-01-2026", "2")).rolling, 6667);
}

TEST(LeakRulesTest, HugeAmountsStayExact) {
  // Products beyond 64 bits before the division are worked exactly.
  ApplianceFacts large = Appliance('R', "999999999999", kR404A);
  // Equal pounds and charge at the first 84.106 calculation (365 days) give exactly 100.00%. This
  // is so even though pounds * 365 * 10000 overflows 64 bits before the division.
  EXPECT_EQ(FiguresForEvent(large, {}, Add("07-01-2027", "999999999999")).annualizing, 10000);
  LeakFigures small = FiguresForEvent(Appliance('O', "0.01", kR404A), {}, Add("07-01-2027", "999999.99"));
  // 999999.99 / 0.01 = 99999999 times the charge, which is 9999999900%, or 999999990000
  // hundredths.
  EXPECT_EQ(small.rolling, 999999990000);
  EXPECT_EQ(small.annualizing, 999999990000);
  // A quotient beyond 64 bits is held at the largest value.
  LeakFigures tiny = FiguresForEvent(Appliance('O', "0.000001", kR404A), {}, Add("07-01-2027", "999999999999"));
  // 999999999999 / 0.000001 * 10000 is far past the int64 range, so both figures saturate at the
  // maximum instead of wrapping.
  EXPECT_EQ(tiny.rolling, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(tiny.annualizing, std::numeric_limits<std::int64_t>::max());
}

TEST(LeakRulesTest, OnlyAdditionsOfALeakTakeARate) {
  const ApplianceFacts appliance = Appliance('R', "100", kR404A);
  for (char kind : {'I', 'F', 'S', 'V', 'R', 'D'}) {
    // No history and 50 lb on a 100 lb charge would be 50% if it were rated. Non-'A' kinds must
    // leave every figure at zero and not calculate.
    LeakFigures figures = FiguresForEvent(appliance, {}, Event(kind, "06-01-2026", "50"));
    EXPECT_FALSE(figures.calculated) << kind;
    EXPECT_FALSE(figures.exceeds) << kind;
    EXPECT_EQ(figures.annualizing, 0) << kind;
    EXPECT_EQ(figures.rolling, 0) << kind;
    // The full charge is still carried on the figures when no rate is taken.
    EXPECT_EQ(figures.full_charge, Q("100")) << kind;
  }
}

TEST(LeakRulesTest, NoFullChargeNoRate) {
  // A blank, zero or negative full charge leaves no divisor, so even a 50 lb addition after an
  // earlier one yields no rate.
  for (const char* charge : {"", "0", "0.00", "-5"}) {
    LeakFigures figures =
        FiguresForEvent(Appliance('R', charge, kR404A), {Add("01-05-2026", "1")}, Add("06-01-2026", "50"));
    EXPECT_FALSE(figures.calculated) << charge;
    EXPECT_FALSE(figures.exceeds) << charge;
    EXPECT_EQ(figures.annualizing, 0) << charge;
    EXPECT_EQ(figures.rolling, 0) << charge;
  }
}

TEST(LeakRulesTest, RateText) {
  // Hundredths are shown with two decimals: 3650 is "36.50" and 5 is "0.05". A negative value
  // keeps its sign before the whole part.
  EXPECT_EQ(RateText(3650), "36.50");
  EXPECT_EQ(RateText(5), "0.05");
  EXPECT_EQ(RateText(0), "0.00");
  EXPECT_EQ(RateText(-125), "-1.25");
  EXPECT_EQ(RateText(100000), "1000.00");
}

TEST(LeakRulesTest, ExceedanceMessageInATechniciansWords) {
  // 36.50 lb on 100 lb at the first calculation: 36.50%, repair in 30 days.
  LeakFigures figures = FiguresForEvent(Appliance('R', "100", kR404A), {}, Add("05-21-2026", "36.5"));
  EXPECT_EQ(ExceedanceMessage(figures, 'R'),
            "Leak rate 36.50% (annualizing) exceeds the 20% threshold for commercial refrigeration: repair due "
            "06-20-2026");
  LeakFigures rolling =
      FiguresForEvent(Appliance('C', "200", kR22, 'R'), {Add("01-05-2026", "10")}, Add("03-01-2026", "15.25"));
  EXPECT_EQ(ExceedanceMessage(rolling, 'C'),
            "Leak rate 12.63% (rolling average) exceeds the 10% threshold for comfort cooling: repair due "
            "03-31-2026");
  // Exactly 20% does not exceed 20%, so the message is empty.
  LeakFigures under = FiguresForEvent(Appliance('R', "100", kR404A), {}, Add("05-21-2026", "20"));
  EXPECT_EQ(ExceedanceMessage(under, 'R'), "");
}

TEST(LeakRulesTest, OneMethodPerSite) {
  // The first argument is this appliance's method and the list holds the site's other covered
  // appliances. A blank entry in the list is passed over, as {' ', 'R'} shows. A conflict names
  // the other method.
  EXPECT_EQ(CheckSiteMethod('A', {}), "");
  EXPECT_EQ(CheckSiteMethod('A', {'A', 'A'}), "");
  EXPECT_EQ(CheckSiteMethod('R', {' ', 'R'}), "");
  EXPECT_EQ(CheckSiteMethod('A', {'A', 'R'}),
            "The other covered appliances at this site use the rolling average method (R): every covered "
            "appliance at one site uses the same leak-rate method");
  EXPECT_EQ(CheckSiteMethod('R', {'A'}),
            "The other covered appliances at this site use the annualizing method (A): every covered appliance "
            "at one site uses the same leak-rate method");
  // A blank method for the appliance itself is refused with the choice of A or R, even with no
  // other appliances.
  EXPECT_EQ(CheckSiteMethod(' ', {}), "The leak-rate method is A (annualizing) or R (rolling average)");
}

}  // namespace
}  // namespace kelvo::compliance
