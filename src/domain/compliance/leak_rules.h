// The leak-repair rules for one appliance: which rule covers it, its
// threshold, and the leak-rate figures of a service event (40 CFR 82.152,
// 82.157, 84.102, 84.106). Pure arithmetic on plain facts: nothing here
// reads a table or draws anything. Pounds are exact decimals (Quantity);
// rates are whole hundredths of a percent, rounded half away from zero.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/quantity.h"

namespace kelvo::compliance {

// What the rules need of a refrigerant type (its KVGWP row).
struct RefrigerantFacts {
  bool known = false;   // a row exists for the type
  char ods_class = ' ';  // '1' class I, '2' class II (or a blend holding one), ' ' none
  bool hfc = false;      // contains an HFC
  Quantity gwp_us;       // GWPUS: the value 40 CFR 84.64(b) uses
};

enum class CoveringRule { kNone, kOds82_157, kHfc84_106 };

struct ApplianceFacts {
  char category = 'O';         // R I C T O H (KVAPPL CATEGORY)
  Quantity full_charge;        // pounds (FULLCHG)
  RefrigerantFacts refrigerant;
  char leak_rate_method = 'A';  // 'A' annualizing, 'R' rolling average (LRMETHOD)
};

// The rule covering the appliance on a day (a day number of core/calendar.h).
// A refrigerant without a row (`known` false) is under no rule: the
// appliance screen asks for its row rather than guess.
CoveringRule RuleCovering(const ApplianceFacts& appliance, int day);
// Whether a refrigerant is one the HFC rules (84.106(a)(1)-(2), 84.108(a))
// reach: it contains an HFC, or it is a substitute (no ODS in it) with a US
// GWP above 53. Unknown refrigerants are not.
bool UnderHfcRules(const RefrigerantFacts& refrigerant);
// "§82.157", "§84.106" or "" for none.
std::string RuleName(CoveringRule rule);
// The leak-rate threshold of a category in hundredths of a percent:
// R 2000, I 3000, C/T/O 1000; H 1000 (never covered by §84.106, but shown).
std::int64_t ThresholdHundredths(char category);
// "commercial refrigeration", "industrial process refrigeration", ...
std::string CategoryName(char category);

struct ServiceEventFacts {
  int day = 0;       // SVCDATE as a day number
  char kind = 'A';   // KVAPSERV KIND: A I F S V R D
  Quantity lb_added;
  bool same_leak = false;  // SAMELEAK
};

struct LeakFigures {
  bool calculated = false;       // false for kinds that take no rate (I F S V R D)
  int days = 0;                  // DAYS: the days the annualizing method used
  std::int64_t annualizing = 0;  // RATEANN, hundredths of a percent
  std::int64_t rolling = 0;      // RATEROLL, hundredths of a percent
  char used = ' ';               // RATEUSED: 'A' or 'R', the binding method
  Quantity full_charge;          // FULLCHG at the time of the event
  CoveringRule rule = CoveringRule::kNone;
  std::int64_t threshold = 0;    // hundredths of a percent
  bool exceeds = false;          // covered and the binding rate above the threshold
  int repair_due_day = 0;        // the day the repair is due when it exceeds (30 days), else 0
};

// The figures of `event` for an appliance whose other events on file are
// `history` (any order, `event` not among them; events dated after `event`
// are ignored). `rolling_restart_day` is the day of the last passed
// follow-up verification test before the event, if any: the rolling window
// starts there when that is later than 365 days back.
LeakFigures FiguresForEvent(const ApplianceFacts& appliance, const std::vector<ServiceEventFacts>& history,
                            const ServiceEventFacts& event, std::optional<int> rolling_restart_day = {});

// "annualizing" or "rolling average".
std::string LeakRateMethodName(char method);

// "36.50" for 3650.
std::string RateText(std::int64_t hundredths);

// The words a technician reads when a binding rate exceeds its threshold:
// the rate, the method, the threshold and its category, the repair due date.
std::string ExceedanceMessage(const LeakFigures& figures, char category);

// Every covered appliance of one customer and site uses one leak-rate
// method: empty when `method` agrees with the methods of the other covered
// appliances at that site, else the message that refuses the save.
std::string CheckSiteMethod(char method, const std::vector<char>& other_site_methods);

}  // namespace kelvo::compliance
