// The leak-repair rules for one appliance (40 CFR 82.152, 82.157, 84.102,
// 84.106), worked on whole numbers: pounds as millionths, rates as
// hundredths of a percent.
#include "domain/compliance/leak_rules.h"

#include <algorithm>
#include <limits>

#include "core/calendar.h"

namespace kelvo::compliance {
namespace {

constexpr std::int64_t kMillionths = 1'000'000;
constexpr int kYearDays = 365;
constexpr int kRepairDays = 30;

// The days the rules change on.
int DayOf(const char* mm_dd_yyyy) { return TextToDay(mm_dd_yyyy); }
int OdsRuleStart() {  // 40 CFR 82.157(a): "applies as of January 1, 2019"
  static const int day = DayOf("01-01-2019");
  return day;
}
int OdsOnlyFrom() {  // 82.157(a): "As of April 10, 2020, ... only ... class I or class II"
  static const int day = DayOf("04-10-2020");
  return day;
}
int HfcRuleStart() {  // 40 CFR 84.106(a)(4): "apply as of January 1, 2026"
  static const int day = DayOf("01-01-2026");
  return day;
}

bool HoldsOds(const RefrigerantFacts& refrigerant) {
  return refrigerant.ods_class == '1' || refrigerant.ods_class == '2';
}

// A whole number (pounds, a GWP) in millionths, as Quantity holds it.
std::int64_t Whole(std::int64_t whole) { return whole * kMillionths; }

// num / den rounded half away from zero; den > 0. A quotient beyond 64 bits
// (a charge of a few millionths of a pound) is held at the largest value.
std::int64_t DivideRounded(__int128 num, __int128 den) {
  bool negative = num < 0;
  if (negative) num = -num;
  __int128 quotient = (2 * num + den) / (2 * den);
  const __int128 most = std::numeric_limits<std::int64_t>::max();
  if (quotient > most) quotient = most;
  auto magnitude = static_cast<std::int64_t>(quotient);
  return negative ? -magnitude : magnitude;
}

// The events that mark a day on which refrigerant was added to the
// appliance, for the days of the annualizing method (Step 2, "the last day
// refrigerant was added"): every addition of a leak (A), and the charges
// at installation (I) and after a retrofit (F), which fill the appliance to
// its full charge on their day, so that a loss is measured from there.
// A seasonal-variance addition (S) is not one: it returns refrigerant
// removed for the season, and 84.106(l)(12) and 82.157(l)(10) let the owner
// "exclude additions of refrigerant due to seasonal variance from their
// leak rate calculation". Removals (V R D) add nothing.
bool MarksAdditionDay(char kind) { return kind == 'A' || kind == 'I' || kind == 'F'; }

// Only additions of a leak (A) are pounds of a leak rate: the charges at
// installation or after a retrofit and the seasonal additions are the very
// additions after which 82.157(b) and 84.106(b) say no rate is calculated,
// and counting them would report the appliance's own charge as a loss.
bool CountsAsLeak(char kind) { return kind == 'A'; }

// The events on file up to the event's day, the event left out.
class EarlierEvents {
 public:
  EarlierEvents(const std::vector<ServiceEventFacts>& history, int last_day) {
    for (const ServiceEventFacts& event : history)
      if (event.day <= last_day) events_.push_back(&event);
  }

  // The latest day before `day` that marks an addition.
  std::optional<int> LastAdditionDayBefore(int day) const {
    std::optional<int> found;
    for (const ServiceEventFacts* event : events_)
      if (event->day < day && MarksAdditionDay(event->kind) && (!found || event->day > *found)) found = event->day;
    return found;
  }

  struct DayOfLeak {
    std::int64_t millionths = 0;
    bool any = false;        // an addition of a leak on that day
    bool same_leak = false;  // one of them belongs to the leak before it
  };
  DayOfLeak LeakAdditionsOn(int day) const {
    DayOfLeak found;
    for (const ServiceEventFacts* event : events_) {
      if (event->day != day || !CountsAsLeak(event->kind)) continue;
      found.millionths += event->lb_added.Millionths();
      found.any = true;
      found.same_leak = found.same_leak || event->same_leak;
    }
    return found;
  }

  bool AnyLeakAdditionIn(int first_day, int before_day) const {
    return std::any_of(events_.begin(), events_.end(), [&](const ServiceEventFacts* event) {
      return CountsAsLeak(event->kind) && event->day >= first_day && event->day < before_day;
    });
  }

  std::int64_t LeakMillionthsAfter(int day) const {
    std::int64_t sum = 0;
    for (const ServiceEventFacts* event : events_)
      if (CountsAsLeak(event->kind) && event->day > day) sum += event->lb_added.Millionths();
    return sum;
  }

 private:
  std::vector<const ServiceEventFacts*> events_;
};

struct Annualizing {
  std::int64_t millionths = 0;  // Step 1's pounds
  int days = kYearDays;         // Step 2's days
};

// Step 1 and Step 2 of the annualizing method (82.152 and 84.102 "Leak
// rate" (1)). Step 1 takes the pounds added "to return it to a full charge,
// whether in one addition or in multiple additions related to same leak":
// the event's pounds, those of every other addition on its day (Step 2
// counts whole days, so additions on one day are one addition and the day
// has no zero-day rate of its own), and, while an addition is marked as
// the same leak, those of the addition day before it. A chain stops at an
// installation or retrofit charge, which starts the appliance afresh.
// Step 2 takes "the number of days that have passed since the last day
// refrigerant was added", the chain's additions counting as the one
// addition they are: the days from the last addition day before the chain
// to this event, which is the time over which the chain's pounds leaked.
// That day always lies before the event's, so the days are at least one.
// With no addition day before it, the days are 365, as the cap makes them
// for any gap of a year or more.
Annualizing AnnualizingSteps(const EarlierEvents& earlier, const ServiceEventFacts& event) {
  Annualizing steps;
  EarlierEvents::DayOfLeak same_day = earlier.LeakAdditionsOn(event.day);
  steps.millionths = event.lb_added.Millionths() + same_day.millionths;
  bool linked = event.same_leak || same_day.same_leak;
  int chain_start = event.day;
  while (linked) {
    std::optional<int> before = earlier.LastAdditionDayBefore(chain_start);
    if (!before) break;
    EarlierEvents::DayOfLeak day = earlier.LeakAdditionsOn(*before);
    if (!day.any) break;  // an installation or retrofit charge
    steps.millionths += day.millionths;
    linked = day.same_leak;
    chain_start = *before;
  }
  if (std::optional<int> last = earlier.LastAdditionDayBefore(chain_start))
    steps.days = std::min(event.day - *last, kYearDays);
  return steps;
}

}  // namespace

// Coverage from the texts of 82.157(a) and 84.106(a):
// - 82.157 from January 1, 2019: 50 lb or more of a class I or II
//   refrigerant or a blend holding one; until April 9, 2020 it also held
//   appliances of 50 lb or more of a substitute (here: one containing an
//   HFC), which the amendment of April 10, 2020 took out.
// - 84.106 from January 1, 2026: 15 lb or more of a refrigerant containing
//   an HFC (a regulated substance) or of a substitute with a US GWP above
//   53; not appliances of the residential and light commercial air
//   conditioning and heat pump subsector (H), nor those "containing solely
//   an ozone-depleting substance" (84.106(a)(3)): an ODS refrigerant
//   comes under 84.106 only when it also contains an HFC.
// - An appliance under both rules (a blend of an ODS and an HFC, 50 lb or
//   more) is named under 82.157: its thresholds and clocks are the same,
//   and its leak rate has no first-calculation substitution, so it is the
//   stricter figure.
// A refrigerant without a row (`known` false) is under no rule: its class
// and GWP are not known, and the appliance screen asks for the row rather
// than guess it.
CoveringRule RuleCovering(const ApplianceFacts& appliance, int day) {
  const RefrigerantFacts& refrigerant = appliance.refrigerant;
  if (!refrigerant.known) return CoveringRule::kNone;
  std::int64_t charge = appliance.full_charge.Millionths();
  bool ods = HoldsOds(refrigerant);
  if (day >= OdsRuleStart() && charge >= Whole(50)) {
    if (ods) return CoveringRule::kOds82_157;
    if (day < OdsOnlyFrom() && refrigerant.hfc) return CoveringRule::kOds82_157;
  }
  if (day >= HfcRuleStart() && charge >= Whole(15) && appliance.category != 'H' && UnderHfcRules(refrigerant))
    return CoveringRule::kHfc84_106;
  return CoveringRule::kNone;
}

bool UnderHfcRules(const RefrigerantFacts& refrigerant) {
  if (!refrigerant.known) return false;
  bool high_gwp_substitute = !HoldsOds(refrigerant) && refrigerant.gwp_us.Millionths() > Whole(53);
  return refrigerant.hfc || high_gwp_substitute;
}

std::string RuleName(CoveringRule rule) {
  switch (rule) {
    case CoveringRule::kOds82_157:
      return "§82.157";
    case CoveringRule::kHfc84_106:
      return "§84.106";
    case CoveringRule::kNone:
      break;
  }
  return "";
}

// 82.157(c)(2) and 84.106(c)(2): 20% commercial refrigeration, 30%
// industrial process refrigeration, 10% for comfort cooling, refrigerated
// transport and every other appliance.
std::int64_t ThresholdHundredths(char category) {
  switch (category) {
    case 'R':
      return 2000;
    case 'I':
      return 3000;
    default:
      return 1000;
  }
}

std::string CategoryName(char category) {
  switch (category) {
    case 'R':
      return "commercial refrigeration";
    case 'I':
      return "industrial process refrigeration";
    case 'C':
      return "comfort cooling";
    case 'T':
      return "refrigerated transport";
    case 'H':
      return "residential or light-commercial air conditioning and heat pumps";
    default:
      return "other appliances";
  }
}

// The rates of an addition of a leak (kind A). Installation, retrofit and
// seasonal-variance charges take none (82.157(b), 84.106(b)), nor do
// removals; a blank or zero full charge gives no rate either.
//
// The first calculation under 84.106 (no addition of a leak on file from
// January 1, 2026 to the day before the event) uses 365 days
// (84.106(b)(1)) and counts the rolling sum from January 1, 2026
// (84.106(b)(2)); the rolling sum still covers at most the 365 days
// before, so a first calculation late in 2027 is not a rate over more than
// a year.
//
// The rolling average (Step 1) sums the additions of a leak "over the
// previous 365-day period": the event's day and the 364 days before it, so
// an addition 365 days back (a year back, or one day less across a
// February 29) is out. After a passed follow-up verification test it sums
// only the additions after the test's day: the refrigerant put back before
// that test went in for the repaired leaks.
LeakFigures FiguresForEvent(const ApplianceFacts& appliance, const std::vector<ServiceEventFacts>& history,
                            const ServiceEventFacts& event, std::optional<int> rolling_restart_day) {
  LeakFigures figures;
  figures.full_charge = appliance.full_charge;
  figures.rule = RuleCovering(appliance, event.day);
  figures.threshold = ThresholdHundredths(appliance.category);
  std::int64_t charge = appliance.full_charge.Millionths();
  if (!CountsAsLeak(event.kind) || charge <= 0) return figures;
  figures.calculated = true;

  EarlierEvents earlier(history, event.day);
  bool first_under_84 =
      figures.rule == CoveringRule::kHfc84_106 && !earlier.AnyLeakAdditionIn(HfcRuleStart(), event.day);

  Annualizing steps = AnnualizingSteps(earlier, event);
  if (first_under_84) steps.days = kYearDays;
  figures.days = steps.days;
  // (pounds / charge) / (days / 365) * 100, in hundredths of a percent.
  figures.annualizing = DivideRounded(static_cast<__int128>(steps.millionths) * kYearDays * 10000,
                                      static_cast<__int128>(charge) * steps.days);

  int window_after = event.day - kYearDays;  // the last day left out
  if (rolling_restart_day && *rolling_restart_day <= event.day)
    window_after = std::max(window_after, *rolling_restart_day);
  if (first_under_84) window_after = std::max(window_after, HfcRuleStart() - 1);
  std::int64_t rolling = event.lb_added.Millionths() + earlier.LeakMillionthsAfter(window_after);
  figures.rolling = DivideRounded(static_cast<__int128>(rolling) * 10000, charge);

  figures.used = appliance.leak_rate_method == 'R' ? 'R' : 'A';
  std::int64_t binding = figures.used == 'R' ? figures.rolling : figures.annualizing;
  figures.exceeds = figures.rule != CoveringRule::kNone && binding > figures.threshold;
  if (figures.exceeds) figures.repair_due_day = event.day + kRepairDays;
  return figures;
}

std::string LeakRateMethodName(char method) { return method == 'R' ? "rolling average" : "annualizing"; }

std::string RateText(std::int64_t hundredths) {
  bool negative = hundredths < 0;
  std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(hundredths) : static_cast<std::uint64_t>(hundredths);
  std::string cents = std::to_string(magnitude % 100);
  if (cents.size() < 2) cents.insert(0, "0");
  return (negative ? "-" : "") + std::to_string(magnitude / 100) + "." + cents;
}

namespace {

// "20%" for a whole percent, "12.50%" otherwise.
std::string PercentText(std::int64_t hundredths) {
  if (hundredths % 100 == 0) return std::to_string(hundredths / 100) + "%";
  return RateText(hundredths) + "%";
}

}  // namespace

std::string ExceedanceMessage(const LeakFigures& figures, char category) {
  if (!figures.exceeds) return "";
  std::int64_t rate = figures.used == 'R' ? figures.rolling : figures.annualizing;
  return "Leak rate " + RateText(rate) + "% (" + LeakRateMethodName(figures.used) + ") exceeds the " +
         PercentText(figures.threshold) + " threshold for " + CategoryName(category) + ": repair due " +
         DayToText(figures.repair_due_day);
}

// 82.152 and 84.102 "Leak rate": "The same method must be used for all
// appliances subject to the leak repair requirements located at an
// operating facility." Methods other than A and R among the others (a
// blank on an old record) are passed over.
std::string CheckSiteMethod(char method, const std::vector<char>& other_site_methods) {
  if (method != 'A' && method != 'R') return "The leak-rate method is A (annualizing) or R (rolling average)";
  for (char other : other_site_methods) {
    if ((other == 'A' || other == 'R') && other != method)
      return "The other covered appliances at this site use the " + LeakRateMethodName(other) + " method (" +
             std::string(1, other) + "): every covered appliance at one site uses the same leak-rate method";
  }
  return "";
}

}  // namespace kelvo::compliance
