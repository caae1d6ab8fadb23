// The walk the three transaction reports share: the records of a table in
// date order between the form's from and to dates.
#pragma once

#include <functional>
#include <string>

#include "data_screens/report/report_engine.h"
#include "data_screens/report/table_cursor.h"

namespace kelvo {

// The refusal when the table holds no record (empty when it does, or on a
// data error, which stays in the error cell).
std::string EmptyTableRefusal(int table, const std::string& message);

// Visits every record from the from date (form field `from_field`, blank =
// the first record) while its date field is not after the to date (field
// `to_field`, blank = no limit), polling the keyboard after each one. The
// table's current index must begin with the date.
void ForEachInDateRange(const ReportForm& form, int table, int date_field, int from_field, int to_field, ReportRun& run,
                        const std::function<void(const TableCursor&)>& visit);

}  // namespace kelvo
