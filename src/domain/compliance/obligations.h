// What the leak-repair rules ask of one appliance on a date: repairs and
// verification tests after an exceedance, leak inspections, retrofit or
// retirement plans, the chronic-leaker report and the automatic leak
// detection audit (40 CFR 82.157(d)-(j), 84.106(d)-(j), 84.108). Pure
// arithmetic on plain facts, effective-dated: only records dated on or
// before the day asked about count.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/compliance/leak_rules.h"

namespace kelvo::compliance {

// One exceedance (a KVLEAKEV row). Days are day numbers; 0 is blank.
struct ExceedanceFacts {
  std::string event_id;         // EVENTID
  int exceeded_day = 0;         // EXCDATE: the addition that exceeded
  std::int64_t rate = 0;        // RATE, hundredths of a percent
  char method = 'A';            // METHOD
  bool shutdown = false;        // SHUTDOWN: an industrial process shutdown (120 days)
  int extension_requested = 0;  // EXTREQ
  int mothballed_from = 0;      // MOTHFROM
  int mothballed_to = 0;        // MOTHTO: the day refrigerant was added again; blank while mothballed
  int plan_day = 0;             // PLANDATE
  int closed_day = 0;           // CLOSED
};

// One inspection or test (a KVTEST row).
struct TestFacts {
  int day = 0;           // TESTDATE
  char kind = 'L';       // L leak inspection, I initial, F follow-up, P periodic, A ALD audit, Z ALD alarm
  std::string event_id;  // EVENTID: the exceedance it belongs to; blank for any since its day
  char result = 'P';     // P pass, F fail
};

struct ApplianceRecords {
  ApplianceFacts appliance;
  int installed_day = 0;  // INSTALLED; blank when not known
  int retired_day = 0;    // RETIRED
  std::vector<ServiceEventFacts> events;
  std::vector<ExceedanceFacts> exceedances;
  std::vector<TestFacts> tests;
  // The calendar years whose chronic-leaker report has been sent.
  std::vector<int> chronic_years_reported;
};

enum class ObligationKind {
  kRepair,          // repair and initial verification test
  kFollowUpTest,    // follow-up verification test
  kLeakInspection,  // leak inspection after the repair
  kPlan,            // retrofit or retirement plan
  kPlanCompletion,  // the retrofit or retirement the plan schedules
  kChronicReport,   // report of a chronically leaking appliance
  kAldAudit,        // automatic leak detection: installed, then audited and calibrated each year
};

struct Obligation {
  ObligationKind kind = ObligationKind::kRepair;
  std::string event_id;  // the exceedance it follows from, if any
  int due_day = 0;
  // The appliance is mothballed and the clock stands (82.157(d)(3),
  // 84.106(d)(3)); `due_day` is the day it would fall on if refrigerant
  // were added again on the day asked about.
  bool suspended = false;
  std::string what;     // "Repair and initial verification test"
  std::string rule;     // "§84.106(d), (e)(1)"
  std::string trigger;  // "05-21-2026 36.50% annualizing"
};

// The day the rolling-average window of an addition on `day` restarts: the
// last passed follow-up verification test on or before it (82.152 and
// 84.102 "Leak rate" (2)(i)), for FiguresForEvent.
std::optional<int> RollingRestartDay(const std::vector<TestFacts>& tests, int day);

// Every obligation open on `day`, earliest due first.
std::vector<Obligation> OpenObligations(const ApplianceRecords& records, int day);

// The due day moved by whole calendar months; the last day of a shorter
// month stands for a day it lacks (11-30 + 3 months = 02-28 or 02-29).
int AddMonths(int day, int months);

}  // namespace kelvo::compliance
