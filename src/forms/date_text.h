// Date texts of the forms (MM-DD-YYYY) and of table records (YYYYMMDD).
#pragma once

#include <string>
#include <string_view>

namespace kelvo {

// Completes a typed date text in place: a one-digit month or day gets a
// leading "0", positions 3 and 6 become "-", and a year of one or two
// digits gets "19" in front (so 3 -5 -93 becomes 03-05-1993). A text
// shorter than 10 characters is first blank-padded to 10.
void NormalizeDate(std::string& text);

// YYYYMMDD of a month-first date text MM-DD-YYYY.
std::string DateToRecord(std::string_view text);
// MM-DD-YYYY of a record date YYYYMMDD.
std::string DateFromRecord(std::string_view text);

}  // namespace kelvo
