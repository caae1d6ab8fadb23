// Day-number dates: day 1 is January 1, 1980. Every year divisible by four
// is a leap year in this calendar, 1900 included.
#include "core/calendar.h"

#include <cstdio>
#include <ctime>

namespace kelvo {
namespace {

// Days before each month in a non-leap year; the leap day is added separately for months after
// February.
constexpr int kMonthStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DayNumber(int year, int month, int day) {
  int y = year - 1900;
  // Counts the leap years before `year`. For y=84, (84-77)/4 = 1, which is 1980 alone. Before 1980
  // the quotient is negative and truncation is what makes it right: y=76 gives -1, so the first
  // day of 1976 is -1460.
  int leap_days = (y < 80 ? y - 80 : y - 77) / 4;  // C++ divides towards zero
  int n = (y - 80) * 365 + leap_days + kMonthStart[month - 1] + day;
  // y%4 is 0 for y=0 as well, so 1900 counts as a leap year here.
  if (y % 4 == 0 && month > 2) ++n;
  return n;
}

// Reads one field of `digits` digits at pos, after an optional separator.
bool ReadField(std::string_view text, std::size_t& pos, int digits, int& value) {
  // One '/', '-' or '.' is skipped if present, so fields written without separators read too.
  if (pos < text.size() && (text[pos] == '/' || text[pos] == '-' || text[pos] == '.')) ++pos;
  if (pos + static_cast<std::size_t>(digits) > text.size()) return false;
  value = 0;
  for (int i = 0; i < digits; ++i) {
    char c = text[pos + static_cast<std::size_t>(i)];
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  pos += static_cast<std::size_t>(digits);
  return true;
}

// Trailing spaces and NULs are allowed, as in a padded fixed-width field.
bool OnlyBlanksFrom(std::string_view text, std::size_t pos) {
  for (; pos < text.size(); ++pos)
    if (text[pos] != ' ' && text[pos] != '\0') return false;
  return true;
}

std::string Format(int first, int second, int year) {
  char out[16];
  std::snprintf(out, sizeof out, "%02d-%02d-%04d", first, second, year);
  return out;
}

struct Civil {
  int year, month, day;
};

Civil FromDay(int n) {
  // Start from an estimate and correct it; the range is small.
  int year = 1980 + (n - 1) / 365;
  // For n below 1, subtracting 365 before the truncating division rounds the estimate down: n=0
  // gives 1979.
  if (n < 1) year = 1980 + (n - 365) / 365;
  while (DayNumber(year, 1, 1) > n) --year;
  while (DayNumber(year + 1, 1, 1) <= n) ++year;
  // The month is found by walking back from December to the last month start not past this offset.
  int day_of_year = n - DayNumber(year, 1, 1);  // 0-based
  bool leap = (year - 1900) % 4 == 0;
  int month = 12;
  while (month > 1) {
    int start = kMonthStart[month - 1] + (leap && month > 2 ? 1 : 0);
    if (day_of_year >= start) break;
    --month;
  }
  int start = kMonthStart[month - 1] + (leap && month > 2 ? 1 : 0);
  return {year, month, day_of_year - start + 1};
}

}  // namespace

int TextToDay(std::string_view text) {
  std::size_t pos = 0;
  int month = 0, day = 0, year = 0;
  // Month comes first, then day; a four-digit year is tried first, and otherwise two digits are
  // read as 19xx, so "12-31-99" gives 1999.
  if (!ReadField(text, pos, 2, month) || !ReadField(text, pos, 2, day)) return kBadDay;
  std::size_t year_pos = pos;
  if (ReadField(text, pos, 4, year)) {
    if (year < 1900 || year > 2065) return kBadDay;
  } else {
    // A failed read may already have stepped past a separator, so the position is reset before
    // trying two digits.
    pos = year_pos;
    if (!ReadField(text, pos, 2, year)) return kBadDay;
    year += 1900;
  }
  if (!OnlyBlanksFrom(text, pos)) return kBadDay;
  if (month < 1 || month > 12 || day < 1 || day > 31) return kBadDay;
  return DayNumber(year, month, day);
}

std::string DayToText(int day) {
  // Any day outside the range gives ten '%' characters instead of a date.
  if (day < kFirstDay || day > kLastDay) return std::string(10, '%');
  Civil c = FromDay(day);
  return Format(c.month, c.day, c.year);
}

std::string DayToTextDMY(int day) {
  if (day < kFirstDay || day > kLastDay) return std::string(10, '%');
  Civil c = FromDay(day);
  return Format(c.day, c.month, c.year);
}

// The first two fields are swapped in a copy, and the copy is read as month-day-year, so the
// separators stay where they were.
int TextToDayDMY(std::string_view text) {
  if (text.empty() || text.size() > 10) return kBadDay;
  // Find the first two fields as TextToDay would read them and swap them.
  std::string swapped(text);
  std::size_t pos = 0;
  int value = 0;
  std::size_t first = 0, second = 0;
  if (pos < swapped.size() && (swapped[pos] == '/' || swapped[pos] == '-' || swapped[pos] == '.')) ++pos;
  first = pos;
  if (!ReadField(swapped, pos, 2, value)) return kBadDay;
  if (pos < swapped.size() && (swapped[pos] == '/' || swapped[pos] == '-' || swapped[pos] == '.')) ++pos;
  second = pos;
  if (!ReadField(swapped, pos, 2, value)) return kBadDay;
  std::swap(swapped[first], swapped[second]);
  std::swap(swapped[first + 1], swapped[second + 1]);
  return TextToDay(swapped);
}

int YearFromTwoDigits(int two_digit_year, int current_year) {
  // The year is kept in a window from current_year-79 to current_year+20: with current year 2030,
  // 95 gives 2095, which is too late, so 1995; 40 gives 2040. The result is then held at or below
  // kLastYear.
  int year = current_year / 100 * 100 + two_digit_year % 100;
  if (year > current_year + 20)
    year -= 100;
  else if (year <= current_year - 80)
    year += 100;
  if (year > kLastYear) year -= 100;
  return year;
}

int CurrentYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

std::string CurrentCenturyText() {
  char text[8];
  // The two century digits of the current year, e.g. "20" for any year from 2000 to 2099.
  std::snprintf(text, sizeof text, "%02d", CurrentYear() / 100 % 100);
  return text;
}

}  // namespace kelvo
