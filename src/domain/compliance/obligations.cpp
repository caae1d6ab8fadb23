// The open obligations of one appliance on a day, from its exceedances,
// tests and service events.
#include "domain/compliance/obligations.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "core/calendar.h"

namespace kelvo::compliance {
namespace {

constexpr int kRepairDays = 30;           // (d), (e)(1)
constexpr int kShutdownRepairDays = 120;  // (d), (e)(1): industrial process shutdown
constexpr int kExtensionCapDays = 180;    // (f)(1)(iii)
constexpr int kShutdownExtensionCapDays = 270;
constexpr int kFollowUpDays = 10;    // (e)(2)
constexpr int kPlanDays = 30;        // (h)(1)
constexpr int kAldInstallDays = 30;  // 84.108(b)(1)

// A day of the calendar; a year past its end falls on its last day.
int Day(const std::string& mm_dd_yyyy) {
  int day = TextToDay(mm_dd_yyyy);
  return day == kBadDay ? kLastDay : day;
}
// Days outside the calendar's range (bad data) stay at its ends.
int YearOf(int day) {
  if (day < kFirstDay) return kFirstYear;
  if (day > kLastDay) return kLastYear;
  return std::stoi(DayToText(day).substr(6, 4));
}
std::string Lb(const Quantity& pounds) { return pounds.Plain(2) + " lb"; }

bool Set(int day) { return day != 0; }
bool Happened(int day, int as_of) { return Set(day) && day <= as_of; }

// The paragraph prefix of the rule an exceedance falls under: the rule
// covering the appliance on its day, or, for an exceedance on file for an
// appliance no rule covers now (its facts changed since), the rule its
// refrigerant belongs to.
std::string RulePrefix(const ApplianceFacts& appliance, int day) {
  CoveringRule rule = RuleCovering(appliance, day);
  if (rule == CoveringRule::kNone)
    rule = UnderHfcRules(appliance.refrigerant) ? CoveringRule::kHfc84_106 : CoveringRule::kOds82_157;
  return RuleName(rule);
}

struct Due {
  int day = 0;
  bool suspended = false;
};

// A clock of `limit` days from `start`, stood still while the appliance is
// mothballed (82.157(d)(3), 84.106(d)(3)): from MOTHFROM to the day
// refrigerant is added again (MOTHTO), when "the time will resume". A
// mothballing that began after the deadline does not move it; one still
// going stands the clock, and the due day is then the one it would have if
// the time resumed on the day asked about.
Due ClockDue(const ExceedanceFacts& exceedance, int start, int limit, int as_of) {
  Due due{start + limit, false};
  if (!Happened(exceedance.mothballed_from, as_of)) return due;
  int from = std::max(exceedance.mothballed_from, start);
  if (from >= due.day) return due;
  if (Happened(exceedance.mothballed_to, as_of)) {
    if (exceedance.mothballed_to > from) due.day += exceedance.mothballed_to - from;
  } else {
    due.day += as_of - from;
    due.suspended = true;
  }
  return due;
}

// The tests of one exceedance up to the day asked about: those naming it,
// and those naming none dated on or after its day.
std::vector<TestFacts> TestsOf(const ApplianceRecords& records, const ExceedanceFacts& exceedance, int as_of) {
  std::vector<TestFacts> tests;
  for (const TestFacts& test : records.tests) {
    if (test.day > as_of) continue;
    bool named = !test.event_id.empty() && test.event_id == exceedance.event_id;
    bool unnamed = test.event_id.empty() && test.day >= exceedance.exceeded_day;
    if (named || unnamed) tests.push_back(test);
  }
  std::stable_sort(tests.begin(), tests.end(), [](const TestFacts& a, const TestFacts& b) { return a.day < b.day; });
  return tests;
}

// The last passed test of `kind` on or after `from`.
std::optional<TestFacts> LastPassed(const std::vector<TestFacts>& tests, char kind, int from) {
  std::optional<TestFacts> found;
  for (const TestFacts& test : tests)
    if (test.kind == kind && test.result == 'P' && test.day >= from) found = test;
  return found;
}

std::string ExceedanceTrigger(const ExceedanceFacts& exceedance) {
  return DayToText(exceedance.exceeded_day) + " " + RateText(exceedance.rate) + "% " +
         LeakRateMethodName(exceedance.method);
}

std::string TestName(char kind) {
  switch (kind) {
    case 'I':
      return "initial verification test";
    case 'F':
      return "follow-up verification test";
    case 'L':
      return "leak inspection";
    default:
      return "test";
  }
}

class ObligationList {
 public:
  ObligationList(const ApplianceRecords& records, int as_of) : records_(records), as_of_(as_of) {}

  void Add(ObligationKind kind, const std::string& event_id, Due due, std::string what, std::string rule,
           std::string trigger) {
    Obligation obligation;
    obligation.kind = kind;
    obligation.event_id = event_id;
    obligation.due_day = due.day;
    obligation.suspended = due.suspended;
    obligation.what = std::move(what);
    obligation.rule = std::move(rule);
    obligation.trigger = std::move(trigger);
    list_.push_back(std::move(obligation));
  }

  // Repair, verification tests and plan of one exceedance
  // (82.157/84.106 (d), (e), (f), (h)), and the leak inspections after it (g).
  void AddExceedance(const ExceedanceFacts& exceedance, bool superseded) {
    const std::string prefix = RulePrefix(records_.appliance, exceedance.exceeded_day);
    const std::string trigger = ExceedanceTrigger(exceedance);
    const std::vector<TestFacts> tests = TestsOf(records_, exceedance, as_of_);
    const bool closed = Happened(exceedance.closed_day, as_of_);
    const bool planned = Happened(exceedance.plan_day, as_of_);
    const int start = exceedance.exceeded_day;

    // (d), (e)(1): repair and initial verification test in 30 days (120
    // with a shutdown); (f): with an extension requested within that time,
    // up to 180 (270) days from the exceedance, the most (f)(1)(iii)
    // allows (the delivery of the parts, which bounds it further, is not on
    // file).
    const int base = exceedance.shutdown ? kShutdownRepairDays : kRepairDays;
    Due repair_due = ClockDue(exceedance, start, base, as_of_);
    std::string repair_rule = prefix + "(d), (e)(1)";
    if (Happened(exceedance.extension_requested, as_of_) && exceedance.extension_requested <= repair_due.day) {
      repair_due =
          ClockDue(exceedance, start, exceedance.shutdown ? kShutdownExtensionCapDays : kExtensionCapDays, as_of_);
      repair_rule += ", (f)";
    }

    std::optional<TestFacts> initial = LastPassed(tests, 'I', start);
    std::optional<TestFacts> follow_up = initial ? LastPassed(tests, 'F', initial->day) : std::nullopt;
    const TestFacts* last_verification = nullptr;
    for (const TestFacts& test : tests)
      if (test.kind == 'I' || test.kind == 'F') last_verification = &test;

    if (!closed && !planned) {
      if (!initial)
        Add(ObligationKind::kRepair, exceedance.event_id, repair_due, "Repair and initial verification test",
            repair_rule, trigger);
      else if (!follow_up)
        Add(ObligationKind::kFollowUpTest, exceedance.event_id,
            ClockDue(exceedance, initial->day, kFollowUpDays, as_of_), "Follow-up verification test", prefix + "(e)(2)",
            "initial verification test passed " + DayToText(initial->day));

      // (h)(1): a plan within 30 days when the repairs did not hold (the
      // last verification test failed) or nothing was done (no initial
      // verification test by the repair deadline).
      std::string plan_reason;
      if (last_verification != nullptr && last_verification->result == 'F')
        plan_reason = TestName(last_verification->kind) + " failed " + DayToText(last_verification->day);
      else if (last_verification == nullptr && !repair_due.suspended && as_of_ > repair_due.day)
        plan_reason = "no repair verified by " + DayToText(repair_due.day);
      if (!plan_reason.empty())
        Add(ObligationKind::kPlan, exceedance.event_id, ClockDue(exceedance, start, kPlanDays, as_of_),
            "Retrofit or retirement plan", prefix + "(h)(1)", trigger + "; " + plan_reason);
    }

    // (h)(5)(i): the work of a plan within one year of its date; under
    // 82.157 also not past 13 months from when the plan was required.
    if (planned && !closed) {
      int due = AddMonths(exceedance.plan_day, 12);
      if (prefix == RuleName(CoveringRule::kOds82_157)) due = std::min(due, AddMonths(start + kPlanDays, 13));
      Add(ObligationKind::kPlanCompletion, exceedance.event_id, Due{due, false},
          "Retrofit or retirement under the plan", prefix + "(h)(5)(i)", "plan of " + DayToText(exceedance.plan_day));
    }

    if (!superseded && !planned) AddInspections(exceedance, prefix, follow_up, closed);
  }

  // (g)(1): leak inspections after the successful follow-up verification
  // test (or the exceedance's closing, when it was closed without one on
  // file): every three months for commercial refrigeration and industrial
  // process refrigeration of 500 lb or more, else once a year (under
  // 82.157 once per calendar year), until the leak-rate calculations show
  // the appliance has not leaked above its threshold for four quarters in
  // a row (one year): an addition at least twelve months after the start
  // whose binding rate is within the threshold, none since the start above
  // it. Without additions nothing is shown, so the inspections go on.
  void AddInspections(const ExceedanceFacts& exceedance, const std::string& prefix,
                      const std::optional<TestFacts>& follow_up, bool closed) {
    int start = 0;
    std::string trigger;
    if (follow_up) {
      start = follow_up->day;
      trigger = "follow-up verification test passed " + DayToText(start);
    } else if (closed) {
      start = exceedance.closed_day;
      trigger = "exceedance closed " + DayToText(start);
    } else {
      return;
    }
    if (InspectionsEnded(start)) return;

    const ApplianceFacts& appliance = records_.appliance;
    const bool large = (appliance.category == 'R' || appliance.category == 'I') &&
                       appliance.full_charge.Millionths() >= 500LL * 1'000'000;
    const bool quarterly = large;
    std::string paragraph = quarterly                                                  ? "(g)(1)(i)"
                            : (appliance.category == 'R' || appliance.category == 'I') ? "(g)(1)(ii)"
                                                                                       : "(g)(1)(iii)";
    int last = start;
    for (const TestFacts& test : records_.tests) {
      if (test.kind == 'L' && test.day > last && test.day <= as_of_) {
        last = test.day;
        trigger = "leak inspection " + DayToText(last);
      }
    }
    int due = 0;
    if (quarterly)
      due = AddMonths(last, 3);
    else if (prefix == RuleName(CoveringRule::kOds82_157))
      due = Day("12-31-" + std::to_string(YearOf(last) + 1));
    else
      due = AddMonths(last, 12);
    Add(ObligationKind::kLeakInspection, exceedance.event_id, Due{due, false},
        quarterly ? "Quarterly leak inspection" : "Yearly leak inspection", prefix + paragraph, trigger);
  }

  bool InspectionsEnded(int start) const {
    const std::vector<ServiceEventFacts>& events = records_.events;
    std::vector<std::size_t> additions;
    for (std::size_t i = 0; i < events.size(); ++i)
      if (events[i].kind == 'A' && events[i].day > start && events[i].day <= as_of_) additions.push_back(i);
    std::stable_sort(additions.begin(), additions.end(),
                     [&](std::size_t a, std::size_t b) { return events[a].day < events[b].day; });
    const int year_on = AddMonths(start, 12);
    for (std::size_t at : additions) {
      std::vector<ServiceEventFacts> others;
      for (std::size_t i = 0; i < events.size(); ++i)
        if (i != at) others.push_back(events[i]);
      LeakFigures figures = FiguresForEvent(records_.appliance, others, events[at], start);
      if (!figures.calculated) return false;
      std::int64_t binding = figures.used == 'R' ? figures.rolling : figures.annualizing;
      if (binding > figures.threshold) return false;
      if (events[at].day >= year_on) return true;
    }
    return false;
  }

  // 82.157(j), 84.106(j): a calendar year whose additions of a leak reach
  // 125% of the full charge: a report by March 1 of the next year. The
  // calendar year, not a rolling one; seasonal, installation and retrofit
  // charges are not losses.
  void AddChronicReports() {
    const ApplianceFacts& appliance = records_.appliance;
    std::int64_t charge = appliance.full_charge.Millionths();
    if (charge <= 0) return;
    struct YearSum {
      int year;
      std::int64_t millionths;
      int last_day;
    };
    std::vector<YearSum> years;
    for (const ServiceEventFacts& event : records_.events) {
      if (event.kind != 'A' || event.day > as_of_) continue;
      int year = YearOf(event.day);
      auto at = std::find_if(years.begin(), years.end(), [&](const YearSum& y) { return y.year == year; });
      if (at == years.end()) {
        years.push_back({year, 0, event.day});
        at = years.end() - 1;
      }
      at->millionths += event.lb_added.Millionths();
      at->last_day = std::max(at->last_day, event.day);
    }
    for (const YearSum& year : years) {
      if (year.millionths * 4 < charge * 5) continue;  // below 125%
      if (RuleCovering(appliance, year.last_day) == CoveringRule::kNone) continue;
      const auto& reported = records_.chronic_years_reported;
      if (std::find(reported.begin(), reported.end(), year.year) != reported.end()) continue;
      std::int64_t hundredths = (static_cast<__int128>(year.millionths) * 20000 + charge) / (2 * charge);
      Add(ObligationKind::kChronicReport, "", Due{Day("03-01-" + std::to_string(year.year + 1)), false},
          "Chronic-leaker report for " + std::to_string(year.year),
          RuleName(RuleCovering(appliance, year.last_day)) + "(j)",
          std::to_string(year.year) + " additions " + RateText(hundredths) + "% of the full charge");
    }
  }

  // 84.108: commercial refrigeration and industrial process refrigeration
  // of 1,500 lb or more of an HFC or a substitute of GWP above 53 has an
  // automatic leak detection system, in place within 30 days of an
  // installation from 2026 on, by January 1, 2027 for one installed from
  // 2017 through 2025 ((b); none before 2017; an appliance of unknown
  // installation date is taken as one of 2017-2025), audited and calibrated
  // once a year (d).
  void AddAldAudit() {
    const ApplianceFacts& appliance = records_.appliance;
    if (appliance.category != 'R' && appliance.category != 'I') return;
    if (appliance.full_charge.Millionths() < 1500LL * 1'000'000) return;
    if (!UnderHfcRules(appliance.refrigerant) || as_of_ < Day("01-01-2026")) return;
    const int installed = records_.installed_day;
    if (Set(installed) && installed < Day("01-01-2017")) return;
    int last_audit = 0;
    for (const TestFacts& test : records_.tests)
      if (test.kind == 'A' && test.result != 'F' && test.day <= as_of_) last_audit = std::max(last_audit, test.day);
    std::string size = Lb(appliance.full_charge) + " " + CategoryName(appliance.category);
    if (Set(last_audit)) {
      Add(ObligationKind::kAldAudit, "", Due{AddMonths(last_audit, 12), false},
          "Automatic leak detection audit and calibration", "§84.108(d)", "audit of " + DayToText(last_audit));
      return;
    }
    bool new_appliance = Set(installed) && installed >= Day("01-01-2026");
    int due = new_appliance ? installed + kAldInstallDays : Day("01-01-2027");
    Add(ObligationKind::kAldAudit, "", Due{due, false}, "Automatic leak detection installed and audited", "§84.108(b)",
        new_appliance ? size + ", installed " + DayToText(installed) : size);
  }

  std::vector<Obligation> Sorted() {
    std::stable_sort(list_.begin(), list_.end(),
                     [](const Obligation& a, const Obligation& b) { return a.due_day < b.due_day; });
    return std::move(list_);
  }

 private:
  const ApplianceRecords& records_;
  const int as_of_;
  std::vector<Obligation> list_;
};

}  // namespace

int AddMonths(int day, int months) {
  if (day < kFirstDay || day > kLastDay) return day;
  std::string text = DayToText(day);
  int month = std::stoi(text.substr(0, 2));
  int date = std::stoi(text.substr(3, 2));
  int index = std::stoi(text.substr(6, 4)) * 12 + (month - 1) + months;
  int year = index / 12;
  month = index % 12 + 1;
  for (;; --date) {  // down to the last day the month has
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", month, date, year);
    int found = TextToDay(buffer);
    if (found == kBadDay || found > kLastDay) return year < kFirstYear ? kFirstDay : kLastDay;
    if (date <= 28 || DayToText(found) == buffer) return found;
  }
}

std::optional<int> RollingRestartDay(const std::vector<TestFacts>& tests, int day) {
  std::optional<int> restart;
  for (const TestFacts& test : tests)
    if (test.kind == 'F' && test.result == 'P' && test.day <= day && (!restart || test.day > *restart))
      restart = test.day;
  return restart;
}

std::vector<Obligation> OpenObligations(const ApplianceRecords& records, int day) {
  ObligationList list(records, day);
  if (Happened(records.retired_day, day)) return {};
  std::vector<const ExceedanceFacts*> exceedances;
  for (const ExceedanceFacts& exceedance : records.exceedances)
    if (Happened(exceedance.exceeded_day, day)) exceedances.push_back(&exceedance);
  std::stable_sort(exceedances.begin(), exceedances.end(), [](const ExceedanceFacts* a, const ExceedanceFacts* b) {
    return a->exceeded_day < b->exceeded_day;
  });
  for (std::size_t i = 0; i < exceedances.size(); ++i) list.AddExceedance(*exceedances[i], i + 1 < exceedances.size());
  list.AddChronicReports();
  list.AddAldAudit();
  return list.Sorted();
}

}  // namespace kelvo::compliance
