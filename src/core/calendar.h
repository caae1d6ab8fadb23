// Day-number dates: day 1 is January 1, 1980. Every year divisible by four
// is a leap year in this calendar, 1900 included.
#pragma once

#include <string>
#include <string_view>

namespace kelvo {

// Valid -29219 (01-01-1900) .. 31368 (11-17-2065).
constexpr int kFirstDay = -29219;
constexpr int kLastDay = 31368;
constexpr int kBadDay = -32768;
std::string DayToText(int day);     // MM-DD-YYYY, or ten "%" outside the range
std::string DayToTextDMY(int day);  // DD-MM-YYYY
int TextToDay(std::string_view text);
int TextToDayDMY(std::string_view text);

// The first and last year of the range above.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2065;

// The four-digit year a clerk means by a one- or two-digit year, in the
// hundred years that end twenty years after the current one (in 2026: 26
// is 2026, 46 is 2046, 47 is 1947, 95 is 1995). A year the window puts past
// the range falls a century back.
int YearFromTwoDigits(int two_digit_year, int current_year);

// The current year by the system clock.
int CurrentYear();
// The current century's first two digits ("20"), as a blank date shows it.
std::string CurrentCenturyText();

}  // namespace kelvo
