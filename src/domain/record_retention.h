// How long the refrigerant transactions must be kept: 40 CFR 82.157(l) and
// 84.106(l) keep the records of refrigerant bought, recovered, used and
// counted for three years. A transaction dated D is kept through the same
// day three years later (February 29 through March 1), that day included:
// on the day exactly three years after D it is still kept, and it may go
// from the next day on. They draw nothing.
#pragma once

#include <string>
#include <string_view>

namespace kelvo {

inline constexpr int kRetentionYears = 3;

// The last day (a day number) a transaction dated `record_date` (YYYYMMDD)
// must be kept; kBadDay when the date cannot be read.
int KeepUntil(std::string_view record_date);

// True when a transaction dated `record_date` must still be kept on `today`
// (a day number). A date that cannot be read is not kept.
bool WithinRetention(std::string_view record_date, int today);

// The transactions (acquisitions, disposals, job usage, physical
// inventories) whose type field holds exactly `type`, as a deleted type
// takes them with it.
struct TypeTransactions {
  int kept = 0;        // dated within the retention period
  int older = 0;       // may go
  int keep_until = 0;  // the last day the youngest kept one must be kept
};

// Counts them on `today`. Data errors stay in the error cell.
TypeTransactions CountTypeTransactions(std::string_view type, int today);

}  // namespace kelvo
