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
std::string DayToText(int day);      // MM-DD-YYYY, or ten "%" outside the range
std::string DayToTextDMY(int day);   // DD-MM-YYYY
int TextToDay(std::string_view text);
int TextToDayDMY(std::string_view text);

}  // namespace kelvo
