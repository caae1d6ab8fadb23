// What the reference reports share: the walk over a range of names (or
// identifications) in index order, and the address pieces of their lines.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "data_screens/report/report_engine.h"
#include "data_screens/report/table_cursor.h"

namespace kelvo {

// How the last value of a range is compared: upper-cased (names) or as
// stored (identifications, refrigerant types).
enum class RangeEnd { kUpperCase, kExact };

// Visits the records of `table` in the order of its index 1 from the value
// of form field `first_field` (blank: the first record) up to the value of
// `last_field` (blank: the last), polling the keyboard after each one. The
// index order is upper-cased, so a first value past every record selects
// nothing rather than the last record.
void ForEachInRange(const ReportForm& form, int table, int first_field, int last_field, RangeEnd end, ReportRun& run,
                    const std::function<void(const TableCursor&)>& visit);

// "City, ST": the city without trailing blanks, ", " and the state.
std::string CityPart(std::string_view city, std::string_view state);
// A listing's ZIP: the first five characters, "-" and characters 6 to 9.
std::string ListingZip(std::string_view zip);
// A label's ZIP: as stored, with "-" after the fifth character only when
// the ZIP is longer than five characters.
std::string LabelZip(std::string_view zip);

}  // namespace kelvo
