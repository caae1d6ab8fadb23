/*
 * Works out how long a refrigerant transaction must be kept and counts the transactions of one
 * type on each side of that limit. KeepUntil checks that a YYYYMMDD text names a real date, then
 * moves its year on by kRetentionYears. WithinRetention compares that last day with today.
 * CountTypeTransactions walks each transaction table through its type-and-date index, puts the
 * table's own index back afterwards, and leaves any data error in the error cell.
 */
#include "domain/record_retention.h"

#include <algorithm>
#include <cstdio>

#include "core/calendar.h"
#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "domain/transaction_rules.h"

namespace kelvo {
namespace {

// The day of an MM-DD-YYYY text that names a real date (TextToDay takes
// February 30 as March 2).
int ExactDay(const std::string& text) {
  const int day = TextToDay(text);
  return day != kBadDay && DayToText(day) == text ? day : kBadDay;
}

}  // namespace

int KeepUntil(std::string_view record_date) {
  if (record_date.size() != 8 ||
      !std::all_of(record_date.begin(), record_date.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return kBadDay;
  // YYYYMMDD is rearranged to the MM-DD-YYYY text the calendar reads.
  const std::string month_day = std::string(record_date.substr(4, 2)) + "-" + std::string(record_date.substr(6, 2));
  if (ExactDay(month_day + "-" + std::string(record_date.substr(0, 4))) == kBadDay) return kBadDay;
  // The all-digit check above keeps stoi from failing here.
  const std::string year = std::to_string(std::stoi(std::string(record_date.substr(0, 4))) + kRetentionYears);
  const int day = ExactDay(month_day + "-" + year);
  // February 29 has no day three years later: March 1 keeps it the longer.
  if (day == kBadDay && month_day == "02-29") return TextToDay("03-01-" + year);
  return day;
}

bool WithinRetention(std::string_view record_date, int today) {
  const int until = KeepUntil(record_date);
  return until != kBadDay && until >= today;
}

TypeTransactions CountTypeTransactions(std::string_view type, int today) {
  TypeTransactions counts;
  const std::string wanted = TrimRight(type);
  for (const TransactionKind* kind : {&kAcquisitionKind, &kDisposalKind, &kJobUsageKind, &kInventoryKind}) {
    const int saved_index = CurrentIndex(kind->table);
    SetIndex(kind->table, kind->type_date_index);
    std::string probe = RecordWithField(kind->table, kind->type_field, type);
    if (!IsError()) SeekRecord(kind->table, probe);
    bool more = true;
    // Seeking past the last key ends the walk without counting as an error.
    if (ErrorCode() == err::kIndexEnd) {
      SetError(0);
      more = false;
    }
    while (more && !IsError()) {
      const std::string record = ReadCurrent(kind->table);
      if (IsError()) break;
      // The index ignores letter case; the deletion takes the exact type.
      const std::string found = TrimRight(RecordField(kind->table, record, kind->type_field));
      // The index keeps one type's records together, so the first record of another type ends the
      // walk.
      if (UpperCase(found) != UpperCase(wanted)) break;
      if (found == wanted) {
        const std::string date = RecordField(kind->table, record, kind->date_field);
        if (WithinRetention(date, today)) {
          ++counts.kept;
          // keep_until takes the latest last day: records dated 20230105 and 20240301 give
          // 03-01-2027.
          counts.keep_until = std::max(counts.keep_until, KeepUntil(date));
        } else {
          ++counts.older;
        }
      }
      NextRecord(kind->table);
      if (ErrorCode() == err::kIndexEnd) {
        SetError(0);
        more = false;
      }
    }
    // The code is read before SetIndex so that restoring the index cannot hide it, then it is set
    // again.
    const int code = ErrorCode();
    SetIndex(kind->table, saved_index);
    if (code != 0) {
      SetError(code);
      return counts;
    }
  }
  return counts;
}

}  // namespace kelvo
