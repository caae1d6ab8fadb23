// Pieces of report lines: fixed-width columns, dates, telephone numbers
// and the two-decimal amount column with thousands commas.
#pragma once

#include <string>
#include <string_view>

namespace kelvo {

// The text cut or blank-padded to the width.
std::string Column(std::string_view text, int width);
// MM-DD-YYYY of a record date YYYYMMDD.
std::string RecordDateText(std::string_view record_date);
// "(nnn) nnn-nnnn" of ten stored digits.
std::string PhoneText(std::string_view digits);
// A number right-aligned in 12 characters with two decimals and thousands
// commas ("    1,234.50").
std::string AmountColumn(double value);
// The number in a printed or stored text, reading only its digits, "-"
// and "." (so "   -1,234.50" is -1234.5).
double ColumnNumber(std::string_view text);

}  // namespace kelvo
