// The obligations of an appliance on a day, against cases worked by hand
// from 40 CFR 82.157(d)-(j), 84.106(d)-(j) and 84.108: every clock at its
// limit and one day past, mothballing, extensions, inspections, plans,
// chronic leakers and automatic leak detection audits.
#include "domain/compliance/obligations.h"

#include <gtest/gtest.h>

#include "core/calendar.h"

namespace kelvo::compliance {
namespace {

// D turns "mm-dd-yyyy" text into the calendar's day number, so every date in these cases is
// compared as a day number, and DayToText turns due days back into text for the summary lines.
int D(const char* mm_dd_yyyy) { return TextToDay(mm_dd_yyyy); }
// Q dereferences the result of FromText directly, so only quantity texts that parse belong here.
Quantity Q(const char* text) { return *Quantity::FromText(text); }

// Appliances built with these facts are held to §84.106 in the expected lines below, and they are
// the ones the §84.108 audit cases reach.
RefrigerantFacts Hfc() {
  RefrigerantFacts facts;
  facts.known = true;
  facts.hfc = true;
  facts.gwp_us = Q("3922");
  return facts;
}
// These facts set an ods_class but leave the hfc flag unset, and the expectations hold such
// appliances to §82.157 rules instead of §84.106.
RefrigerantFacts R22() {
  RefrigerantFacts facts;
  facts.known = true;
  facts.ods_class = '2';
  return facts;
}

// Only category, full charge and refrigerant are filled in; each test then sets the exceedances,
// tests, events and days it needs. The full charge is the base of every percentage: for example,
// 130 lb added to a 100 lb charge is reported as 130.00%.
ApplianceRecords Records(char category, const char* full_charge, RefrigerantFacts refrigerant = Hfc()) {
  ApplianceRecords records;
  records.appliance.category = category;
  records.appliance.full_charge = Q(full_charge);
  records.appliance.refrigerant = refrigerant;
  return records;
}

// The exceedance of the examples: 36.50% by annualizing on 05-21-2026.
ExceedanceFacts Exceedance(const char* id = "E1", const char* day = "05-21-2026") {
  ExceedanceFacts exceedance;
  exceedance.event_id = id;
  exceedance.exceeded_day = D(day);
  // The rate is in hundredths of a percent: 3650 appears as "36.50%" in the trigger text checked
  // in the repair test.
  exceedance.rate = 3650;
  // Method 'A' appears as "annualizing" in the trigger text.
  exceedance.method = 'A';
  return exceedance;
}

// By default a test passed ('P') and names exceedance E1. An empty event_id names no exceedance,
// and such a test still counts for the appliance's exceedance. Kinds used below are 'I' initial,
// 'F' follow-up, 'L' leak inspection and 'A' audit.
TestFacts Check(char kind, const char* day, char result = 'P', const char* event_id = "E1") {
  TestFacts test;
  test.kind = kind;
  test.day = D(day);
  test.result = result;
  test.event_id = event_id;
  return test;
}

// Kind 'A' is an ordinary addition that counts as loss. The chronic cases pass 'S', 'I' and 'F'
// for seasonal, installation and retrofit charges, which do not count.
ServiceEventFacts Addition(const char* day, const char* lb, char kind = 'A') {
  ServiceEventFacts event;
  event.day = D(day);
  event.kind = kind;
  event.lb_added = Q(lb);
  return event;
}

// Each enumerator returns its own word, so "?" is reached only for a value outside the seven
// listed.
std::string KindName(ObligationKind kind) {
  switch (kind) {
    case ObligationKind::kRepair:
      return "repair";
    case ObligationKind::kFollowUpTest:
      return "follow-up";
    case ObligationKind::kLeakInspection:
      return "inspection";
    case ObligationKind::kPlan:
      return "plan";
    case ObligationKind::kPlanCompletion:
      return "plan work";
    case ObligationKind::kChronicReport:
      return "chronic";
    case ObligationKind::kAldAudit:
      return "ald";
  }
  return "?";
}

// "repair 06-20-2026 §84.106(d), (e)(1)", one line per obligation.
std::vector<std::string> Summary(const ApplianceRecords& records, const char* day) {
  // The lines keep the order OpenObligations returns, so each expected list also pins the order.
  // For example, the late shutdown-extension case lists the plan due 06-20 ahead of the repair due
  // 09-18.
  std::vector<std::string> lines;
  for (const Obligation& obligation : OpenObligations(records, D(day)))
    lines.push_back(KindName(obligation.kind) + " " + DayToText(obligation.due_day) + " " + obligation.rule +
                    (obligation.suspended ? " suspended" : ""));
  return lines;
}

using Lines = std::vector<std::string>;

// Day-of-month is clamped to the target month's length: 01-31 plus 1 month gives 02-28, and 11-30
// plus 3 months gives 02-28 or 02-29 by leap year. A day that fits, as 10-31 to 01-31, is kept
// unchanged.
TEST(ObligationsTest, AddMonthsKeepsToTheMonthsLength) {
  EXPECT_EQ(DayToText(AddMonths(D("05-21-2026"), 12)), "05-21-2027");
  EXPECT_EQ(DayToText(AddMonths(D("11-30-2026"), 3)), "02-28-2027");
  EXPECT_EQ(DayToText(AddMonths(D("11-30-2027"), 3)), "02-29-2028");
  EXPECT_EQ(DayToText(AddMonths(D("01-31-2026"), 1)), "02-28-2026");
  EXPECT_EQ(DayToText(AddMonths(D("02-29-2028"), 12)), "02-28-2029");
  EXPECT_EQ(DayToText(AddMonths(D("10-31-2026"), 3)), "01-31-2027");
  EXPECT_EQ(AddMonths(D("06-01-2065"), 12), kLastDay);  // past the calendar's end
}

// The restart day is the latest passed follow-up test on or before the day asked about, and
// nullopt when there is none. A test on that very day counts, so 04-10 gives 04-10. The 08-01 test
// only takes over from 08-02 in this trace, as asked.
TEST(ObligationsTest, RollingRestartsAtTheLastPassedFollowUpTest) {
  const std::vector<TestFacts> tests = {Check('F', "04-10-2026"), Check('F', "06-01-2026", 'F'),
                                        Check('I', "06-05-2026"), Check('F', "08-01-2026")};
  EXPECT_EQ(RollingRestartDay(tests, D("04-09-2026")), std::nullopt);
  EXPECT_EQ(RollingRestartDay(tests, D("04-10-2026")), D("04-10-2026"));
  EXPECT_EQ(RollingRestartDay(tests, D("07-31-2026")), D("04-10-2026"));  // failed and initial tests pass over
  EXPECT_EQ(RollingRestartDay(tests, D("08-02-2026")), D("08-01-2026"));
}

// The exceedance on 05-21-2026 gives a 30-day repair clock, due 06-20-2026. On the due day only
// the repair is open; from the next day a plan with the same due day joins it.
TEST(ObligationsTest, RepairClockAtItsLimitAndOneDayPast) {
  ApplianceRecords records = Records('R', "100");
  records.exceedances = {Exceedance()};
  EXPECT_EQ(Summary(records, "05-20-2026"), Lines{});  // before the exceedance
  EXPECT_EQ(Summary(records, "06-20-2026"), Lines{"repair 06-20-2026 §84.106(d), (e)(1)"});
  // One day past: still open, and nothing done, so a plan is due as well.
  EXPECT_EQ(Summary(records, "06-21-2026"),
            (Lines{"repair 06-20-2026 §84.106(d), (e)(1)", "plan 06-20-2026 §84.106(h)(1)"}));
  // Index 0 is the repair and index 1 the plan, matching the Summary order above. The plan's
  // trigger extends the exceedance text with the reason a plan arose.
  std::vector<Obligation> open = OpenObligations(records, D("06-21-2026"));
  EXPECT_EQ(open[0].what, "Repair and initial verification test");
  EXPECT_EQ(open[0].trigger, "05-21-2026 36.50% annualizing");
  EXPECT_EQ(open[0].event_id, "E1");
  EXPECT_EQ(open[1].trigger, "05-21-2026 36.50% annualizing; no repair verified by 06-20-2026");
}

// Worked from the 05-21-2026 exceedance. A shutdown gives 120 days (09-18), and an extension
// requested by the 30th day gives 180 days (11-17). Both together give 270 days (02-15-2027).
// Mothballing adds its length: 06-01 to 07-01 adds 30 days, so 06-20 becomes 07-20. While still
// mothballed on 06-15, the 19 days left after 06-01 are counted from the day asked, giving 07-04.
// An extension of 180 days plus 30 mothballed days gives 12-17.
TEST(ObligationsTest, ShutdownAndExtensionClocks) {
  const struct {
    const char* name;
    bool shutdown;
    const char* extension_requested;
    const char* mothballed_from;
    const char* mothballed_to;
    const char* as_of;
    Lines expected;
  } cases[] = {
      {"120 days with a shutdown", true, "", "", "", "09-18-2026", {"repair 09-18-2026 §84.106(d), (e)(1)"}},
      {"extension requested on the 30th day: 180 days",
       false,
       "06-20-2026",
       "",
       "",
       "07-01-2026",
       {"repair 11-17-2026 §84.106(d), (e)(1), (f)"}},
      {"extension requested on the 31st day: too late",
       false,
       "06-21-2026",
       "",
       "",
       "06-21-2026",
       {"repair 06-20-2026 §84.106(d), (e)(1)", "plan 06-20-2026 §84.106(h)(1)"}},
      {"extension not yet requested on the day asked about",
       false,
       "06-15-2026",
       "",
       "",
       "06-14-2026",
       {"repair 06-20-2026 §84.106(d), (e)(1)"}},
      {"shutdown and extension: 270 days",
       true,
       "09-18-2026",
       "",
       "",
       "10-01-2026",
       {"repair 02-15-2027 §84.106(d), (e)(1), (f)"}},
      {"shutdown, extension on the 121st day: too late",
       true,
       "09-19-2026",
       "",
       "",
       "09-19-2026",
       {"plan 06-20-2026 §84.106(h)(1)", "repair 09-18-2026 §84.106(d), (e)(1)"}},
      {"mothballed 06-01 to 07-01: 30 days added",
       false,
       "",
       "06-01-2026",
       "07-01-2026",
       "07-20-2026",
       {"repair 07-20-2026 §84.106(d), (e)(1)"}},
      {"mothballed 06-01 to 07-01, one day past",
       false,
       "",
       "06-01-2026",
       "07-01-2026",
       "07-21-2026",
       {"repair 07-20-2026 §84.106(d), (e)(1)", "plan 07-20-2026 §84.106(h)(1)"}},
      {"still mothballed: the clock stands, due as if resumed today",
       false,
       "",
       "06-01-2026",
       "07-01-2026",
       "06-15-2026",
       {"repair 07-04-2026 §84.106(d), (e)(1) suspended"}},
      {"mothballed on the deadline: too late to stop it",
       false,
       "",
       "06-20-2026",
       "07-20-2026",
       "07-25-2026",
       {"repair 06-20-2026 §84.106(d), (e)(1)", "plan 06-20-2026 §84.106(h)(1)"}},
      {"mothballed the day before the deadline for 10 days",
       false,
       "",
       "06-19-2026",
       "06-29-2026",
       "06-30-2026",
       {"repair 06-30-2026 §84.106(d), (e)(1)"}},
      {"extension and mothballing: 180 + 30 days",
       false,
       "06-10-2026",
       "06-01-2026",
       "07-01-2026",
       "07-15-2026",
       {"repair 12-17-2026 §84.106(d), (e)(1), (f)"}},
  };
  for (const auto& c : cases) {
    ApplianceRecords records = Records('I', "100");
    ExceedanceFacts exceedance = Exceedance();
    exceedance.shutdown = c.shutdown;
    // An empty text leaves the field at 0, the value these cases use for no extension request or
    // no mothballing.
    exceedance.extension_requested = *c.extension_requested ? D(c.extension_requested) : 0;
    exceedance.mothballed_from = *c.mothballed_from ? D(c.mothballed_from) : 0;
    exceedance.mothballed_to = *c.mothballed_to ? D(c.mothballed_to) : 0;
    records.exceedances = {exceedance};
    EXPECT_EQ(Summary(records, c.as_of), c.expected) << c.name;
  }
}

// A passed initial test makes a follow-up due 10 days after it: 06-10 gives 06-20, and 06-12 gives
// 06-22. Any failed test, or no test, keeps the previous clock open and adds a plan due on the
// 30-day repair date. A passed follow-up moves the appliance on to yearly inspections.
TEST(ObligationsTest, VerificationTestsAndPlans) {
  const struct {
    const char* name;
    std::vector<TestFacts> tests;
    const char* as_of;
    Lines expected;
  } cases[] = {
      {"initial test passed: follow-up due 10 days on",
       {Check('I', "06-10-2026")},
       "06-20-2026",
       {"follow-up 06-20-2026 §84.106(e)(2)"}},
      {"follow-up one day past", {Check('I', "06-10-2026")}, "06-21-2026", {"follow-up 06-20-2026 §84.106(e)(2)"}},
      {"follow-up passed on its last day: yearly inspections follow",
       {Check('I', "06-10-2026"), Check('F', "06-20-2026")},
       "06-20-2026",
       {"inspection 06-20-2027 §84.106(g)(1)(ii)"}},
      {"a test naming no exceedance counts from the exceedance's day",
       {Check('I', "06-10-2026", 'P', "")},
       "06-12-2026",
       {"follow-up 06-20-2026 §84.106(e)(2)"}},
      {"a test of another exceedance does not count",
       {Check('I', "06-10-2026", 'P', "E0")},
       "06-12-2026",
       {"repair 06-20-2026 §84.106(d), (e)(1)"}},
      {"a test after the day asked about does not count",
       {Check('I', "06-10-2026")},
       "06-09-2026",
       {"repair 06-20-2026 §84.106(d), (e)(1)"}},
      {"initial test failed: repair still due, and a plan",
       {Check('I', "06-05-2026", 'F')},
       "06-06-2026",
       {"repair 06-20-2026 §84.106(d), (e)(1)", "plan 06-20-2026 §84.106(h)(1)"}},
      {"failed, then passed: no plan",
       {Check('I', "06-05-2026", 'F'), Check('I', "06-12-2026")},
       "06-12-2026",
       {"follow-up 06-22-2026 §84.106(e)(2)"}},
      {"follow-up failed: still due, and a plan",
       {Check('I', "06-10-2026"), Check('F', "06-15-2026", 'F')},
       "06-16-2026",
       {"follow-up 06-20-2026 §84.106(e)(2)", "plan 06-20-2026 §84.106(h)(1)"}},
  };
  for (const auto& c : cases) {
    ApplianceRecords records = Records('R', "100");
    records.exceedances = {Exceedance()};
    records.tests = c.tests;
    EXPECT_EQ(Summary(records, c.as_of), c.expected) << c.name;
  }
  ApplianceRecords records = Records('R', "100");
  records.exceedances = {Exceedance()};
  records.tests = {Check('I', "06-10-2026"), Check('F', "06-15-2026", 'F')};
  // Index 0 is the follow-up and index 1 the plan. The follow-up's trigger names the passed
  // initial test, and the plan's trigger names the failed follow-up.
  std::vector<Obligation> open = OpenObligations(records, D("06-16-2026"));
  EXPECT_EQ(open[0].trigger, "initial verification test passed 06-10-2026");
  EXPECT_EQ(open[1].trigger, "05-21-2026 36.50% annualizing; follow-up verification test failed 06-15-2026");
}

// Once a plan is on file (plan_day), the repair gives way to plan work due 12 months after that
// day, and closed_day ends it.
TEST(ObligationsTest, PlansReplaceTheRepair) {
  ApplianceRecords records = Records('R', "100");
  ExceedanceFacts exceedance = Exceedance();
  exceedance.plan_day = D("06-15-2026");
  records.exceedances = {exceedance};
  EXPECT_EQ(Summary(records, "06-14-2026"), Lines{"repair 06-20-2026 §84.106(d), (e)(1)"});
  EXPECT_EQ(Summary(records, "06-15-2026"), Lines{"plan work 06-15-2027 §84.106(h)(5)(i)"});
  exceedance.closed_day = D("03-01-2027");
  records.exceedances = {exceedance};
  EXPECT_EQ(Summary(records, "03-01-2027"), Lines{});

  // Under 82.157 the work also ends within 13 months of when the plan was
  // required (06-20-2026 + 13 months): a plan made late has less than a year.
  ApplianceRecords ods = Records('C', "100", R22());
  exceedance = Exceedance();
  exceedance.plan_day = D("06-15-2026");
  ods.exceedances = {exceedance};
  // Plan made 06-15-2026: 12 months on is 06-15-2027, earlier than the 13-month limit of
  // 07-20-2027, so it stands.
  EXPECT_EQ(Summary(ods, "06-15-2026"), Lines{"plan work 06-15-2027 §82.157(h)(5)(i)"});
  exceedance.plan_day = D("07-30-2026");
  ods.exceedances = {exceedance};
  // Plan made 07-30-2026: 12 months on would be 07-30-2027, but the 13-month limit of 07-20-2027
  // comes first and is the due day.
  EXPECT_EQ(Summary(ods, "07-30-2026"), Lines{"plan work 07-20-2027 §82.157(h)(5)(i)"});
}

// Verified means an initial test on 06-10 and a follow-up on 06-20, so inspection clocks start
// from 06-20-2026.
TEST(ObligationsTest, LeakInspections) {
  const std::vector<TestFacts> verified = {Check('I', "06-10-2026"), Check('F', "06-20-2026")};
  {  // Commercial refrigeration of 500 lb or more: every three months.
    ApplianceRecords records = Records('R', "600");
    records.exceedances = {Exceedance()};
    records.tests = verified;
    // 219 lb is 36.5% of the 600 lb charge, the same loss as the exceedance's rate.
    records.events = {Addition("05-21-2026", "219")};
    // Quarterly: 06-20 plus 3 months is 09-20, and it stays open the day after.
    EXPECT_EQ(Summary(records, "06-20-2026"), Lines{"inspection 09-20-2026 §84.106(g)(1)(i)"});
    EXPECT_EQ(Summary(records, "09-21-2026"), Lines{"inspection 09-20-2026 §84.106(g)(1)(i)"});
    records.tests.push_back(Check('L', "09-15-2026", 'P', ""));
    // A passed leak inspection on 09-15 restarts the quarterly clock, giving 12-15, and becomes
    // the trigger.
    EXPECT_EQ(Summary(records, "09-15-2026"), Lines{"inspection 12-15-2026 §84.106(g)(1)(i)"});
    EXPECT_EQ(OpenObligations(records, D("09-15-2026"))[0].trigger, "leak inspection 09-15-2026");
    // An addition within four quarters of the test, under the threshold:
    // not yet four quarters.
    records.events.push_back(Addition("03-01-2027", "5"));
    EXPECT_EQ(Summary(records, "03-01-2027"), Lines{"inspection 12-15-2026 §84.106(g)(1)(i)"});
    // A calculation a year on, within the threshold: they end.
    records.events.push_back(Addition("06-20-2027", "5"));  // 5/600 over 111 days: 2.74%
    EXPECT_EQ(Summary(records, "06-19-2027"), Lines{"inspection 12-15-2026 §84.106(g)(1)(i)"});
    // On 06-20-2027, a year from the follow-up and with the calculated rate inside the threshold,
    // no inspection is owed.
    EXPECT_EQ(Summary(records, "06-20-2027"), Lines{});
  }
  {  // 499.99 lb: once a year.
    // 499.99 lb is just under the 500 lb of the previous block, so the yearly (g)(1)(ii) clock
    // applies: 06-20-2026 plus 12 months.
    ApplianceRecords records = Records('I', "499.99");
    records.exceedances = {Exceedance()};
    records.tests = verified;
    EXPECT_EQ(Summary(records, "06-21-2026"), Lines{"inspection 06-20-2027 §84.106(g)(1)(ii)"});
  }
  {  // Comfort cooling of any size: once a year, (g)(1)(iii).
    ApplianceRecords records = Records('C', "800");
    records.exceedances = {Exceedance()};
    records.tests = verified;
    EXPECT_EQ(Summary(records, "06-21-2026"), Lines{"inspection 06-20-2027 §84.106(g)(1)(iii)"});
  }
  {  // An addition a year on above the threshold does not end them.
    ApplianceRecords records = Records('C', "100");
    records.exceedances = {Exceedance()};
    records.tests = verified;
    // The 12 lb addition on 07-01-2027 keeps the rate above the threshold, so the inspection due
    // 06-20-2027 stays open.
    records.events = {Addition("05-21-2026", "36.5"), Addition("07-01-2027", "12")};
    EXPECT_EQ(Summary(records, "07-01-2027"), Lines{"inspection 06-20-2027 §84.106(g)(1)(iii)"});
  }
  {  // 82.157: once per calendar year, from the year after the test.
    ApplianceRecords records = Records('C', "100", R22());
    records.exceedances = {Exceedance()};
    records.tests = verified;
    // The test fell in 2026, so the first inspection may be any day of 2027 and is due by
    // 12-31-2027.
    EXPECT_EQ(Summary(records, "06-21-2026"), Lines{"inspection 12-31-2027 §82.157(g)(1)(iii)"});
  }
  {  // Closed without a follow-up test on file: inspections from the closing.
    ApplianceRecords records = Records('C', "100");
    ExceedanceFacts exceedance = Exceedance();
    exceedance.closed_day = D("07-01-2026");
    records.exceedances = {exceedance};
    // With no follow-up test, the yearly clock runs from closed_day 07-01-2026.
    EXPECT_EQ(Summary(records, "07-01-2026"), Lines{"inspection 07-01-2027 §84.106(g)(1)(iii)"});
  }
  {  // A later exceedance takes over from an earlier one.
    ApplianceRecords records = Records('C', "100");
    // E2 is listed first but is the later exceedance; its own repair (09-01 plus 30 days, giving
    // 10-01) replaces E1's inspections.
    records.exceedances = {Exceedance("E2", "09-01-2026"), Exceedance()};
    records.tests = verified;
    EXPECT_EQ(Summary(records, "09-01-2026"), Lines{"repair 10-01-2026 §84.106(d), (e)(1)"});
  }
}

// Additions are summed per calendar year against the full charge. 125% or more makes a report due
// 03-01 of the following year, and 124.99% does not. All cases are asked on 12-31-2027, so an
// unreported year stays open until it appears in chronic_years_reported.
TEST(ObligationsTest, ChronicLeakersByCalendarYear) {
  const struct {
    const char* name;
    RefrigerantFacts refrigerant;
    std::vector<ServiceEventFacts> events;
    std::vector<int> reported;
    Lines expected;
  } cases[] = {
      {"125% in 2026",
       Hfc(),
       {Addition("02-01-2026", "60"), Addition("11-01-2026", "65")},
       {},
       {"chronic 03-01-2027 §84.106(j)"}},
      {"124.99% in 2026", Hfc(), {Addition("02-01-2026", "60"), Addition("11-01-2026", "64.99")}, {}, {}},
      {"130% within twelve months, but over two calendar years",
       Hfc(),
       {Addition("10-01-2026", "70"), Addition("02-01-2027", "60")},
       {},
       {}},
      {"seasonal, installation and retrofit charges are no loss",
       Hfc(),
       {Addition("02-01-2026", "60"), Addition("03-01-2026", "70", 'S'), Addition("04-01-2026", "70", 'I'),
        Addition("05-01-2026", "70", 'F')},
       {},
       {}},
      {"the report sent", Hfc(), {Addition("02-01-2026", "60"), Addition("11-01-2026", "65")}, {2026}, {}},
      {"a year before 84.106 applied", Hfc(), {Addition("02-01-2025", "60"), Addition("11-01-2025", "65")}, {}, {}},
      {"under 82.157",
       R22(),
       {Addition("02-01-2025", "60"), Addition("11-01-2025", "65")},
       {},
       {"chronic 03-01-2026 §82.157(j)"}},
  };
  for (const auto& c : cases) {
    ApplianceRecords records = Records('C', "100", c.refrigerant);
    records.events = c.events;
    records.chronic_years_reported = c.reported;
    EXPECT_EQ(Summary(records, "12-31-2027"), c.expected) << c.name;
  }
  ApplianceRecords records = Records('C', "100");
  records.events = {Addition("02-01-2026", "60"), Addition("11-01-2026", "70")};
  // The obligation opens on the day the sum crosses: 60% on 10-31, then 130% once the 11-01
  // addition of 70 lb is in.
  EXPECT_EQ(Summary(records, "10-31-2026"), Lines{});  // 60% so far
  std::vector<Obligation> open = OpenObligations(records, D("11-01-2026"));
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].trigger, "2026 additions 130.00% of the full charge");
  EXPECT_EQ(open[0].what, "Chronic-leaker report for 2026");
}

// Audits reach appliances with an HFC, of 1500 lb or more, outside category 'C', and only from
// 2026. Installed in 2026, the first audit is due 30 days on (03-01 to 03-31). Installed 2017 to
// 2025, or with no installation day, it is due by 01-01-2027. After that, each passed audit makes
// the next due 12 months on; a failed audit restarts nothing.
TEST(ObligationsTest, AutomaticLeakDetectionAudits) {
  const struct {
    const char* name;
    char category;
    const char* full_charge;
    const char* installed;
    std::vector<TestFacts> tests;
    const char* as_of;
    Lines expected;
  } cases[] = {
      {"installed in 2026: within 30 days", 'R', "1500", "03-01-2026", {}, "03-01-2026", {"ald 03-31-2026 §84.108(b)"}},
      {"installed 2017-2025: by 01-01-2027",
       'I',
       "2000",
       "01-01-2017",
       {},
       "06-01-2026",
       {"ald 01-01-2027 §84.108(b)"}},
      {"installation date unknown: as 2017-2025", 'R', "2000", "", {}, "06-01-2026", {"ald 01-01-2027 §84.108(b)"}},
      {"installed before 2017", 'R', "2000", "12-31-2016", {}, "06-01-2026", {}},
      {"1,499.99 lb", 'R', "1499.99", "03-01-2026", {}, "06-01-2026", {}},
      {"comfort cooling", 'C', "2000", "03-01-2026", {}, "06-01-2026", {}},
      {"before 2026", 'R', "2000", "03-01-2020", {}, "12-31-2025", {}},
      {"a year after the last audit",
       'R',
       "2000",
       "03-01-2020",
       {Check('A', "02-01-2027", 'P', "")},
       "02-02-2028",
       {"ald 02-01-2028 §84.108(d)"}},
      {"a failed audit is no audit",
       'R',
       "2000",
       "03-01-2020",
       {Check('A', "02-01-2027", 'P', ""), Check('A', "01-15-2028", 'F', "")},
       "02-02-2028",
       {"ald 02-01-2028 §84.108(d)"}},
  };
  for (const auto& c : cases) {
    ApplianceRecords records = Records(c.category, c.full_charge);
    // An empty installation text is stored as 0, which the cases treat as an unknown installation
    // day.
    records.installed_day = *c.installed ? D(c.installed) : 0;
    records.tests = c.tests;
    EXPECT_EQ(Summary(records, c.as_of), c.expected) << c.name;
  }
  ApplianceRecords ods = Records('R', "2000", R22());  // no HFC: 84.108 does not reach it
  EXPECT_EQ(Summary(ods, "06-01-2026"), Lines{});
}

// Before retired_day the repair and the audit are open; the audit is due by 01-01-2027 because
// this 2000 lb appliance has no installation day. From retired_day on, nothing is owed.
TEST(ObligationsTest, ARetiredApplianceOwesNothing) {
  ApplianceRecords records = Records('R', "2000");
  records.exceedances = {Exceedance()};
  records.retired_day = D("06-01-2026");
  EXPECT_EQ(Summary(records, "05-31-2026"),
            (Lines{"repair 06-20-2026 §84.106(d), (e)(1)", "ald 01-01-2027 §84.108(b)"}));
  EXPECT_EQ(Summary(records, "06-01-2026"), Lines{});
}

}  // namespace
}  // namespace kelvo::compliance
