// Date texts of the forms (MM-DD-YYYY) and of table records (YYYYMMDD).
#pragma once

#include <string>
#include <string_view>

namespace kelvo {

// Completes a typed date text in place: a one-digit month or day gets a
// leading "0", positions 3 and 6 become "-", and a year of one or two
// digits becomes the four-digit year it means around the current year
// (in 2026, 3 -5 -93 becomes 03-05-1993 and 12-13-26 becomes 12-13-2026).
// A year that is only a century ("19", or the current one) is left alone:
// with no month and day it is a blank date, with them an unfinished one. A
// text shorter than 10 characters is first blank-padded to 10.
void NormalizeDate(std::string& text);
void NormalizeDate(std::string& text, int current_year);

// The text of a blank date as the editor shows it: the current century in
// the year's first two places ("  -  -20  ").
std::string BlankDateText();
// True when a date text (month or day first) holds no date: blank month,
// day and year but for a bare century, the current one or "19".
bool IsBlankDateText(std::string_view text);

// YYYYMMDD of a month-first date text MM-DD-YYYY.
std::string DateToRecord(std::string_view text);
// MM-DD-YYYY of a record date YYYYMMDD.
std::string DateFromRecord(std::string_view text);

}  // namespace kelvo
