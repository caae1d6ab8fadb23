/*
 * Checks whether a table holds any record, and walks a table in date order between two form dates.
 * ForEachInDateRange seeks to the from date when one is given. It then stops at the first record
 * outside either limit, relying on the current index beginning with the date.
 */
#include "reports/transaction_dates.h"

namespace kelvo {

std::string EmptyTableRefusal(int table, const std::string& message) {
  TableCursor cursor(table);
  if (cursor.Top() || cursor.Failed()) return {};
  return message;
}

void ForEachInDateRange(const ReportForm& form, int table, int date_field, int from_field, int to_field, ReportRun& run,
                        const std::function<void(const TableCursor&)>& visit) {
  const std::string from = form.RecordDate(from_field, "00000000");
  const std::string to = form.RecordDate(to_field, "99999999");
  const bool from_limit = !form.StartsBlank(from_field), to_limit = !form.StartsBlank(to_field);
  TableCursor cursor(table);
  if (from != "00000000")
    cursor.SeekWith({{date_field, from}});
  else
    cursor.Top();
  while (cursor.Valid() && run.Active()) {
    const std::string_view date = cursor.View(date_field);
    if (from_limit && date < from) break;
    if (to_limit && date > to) break;
    visit(cursor);
    cursor.Next();
    run.Poll();
  }
}

}  // namespace kelvo
