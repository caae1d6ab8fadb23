#include "data_screens/report/report_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/text.h"
#include "formdata/date_text.h"
#include "formdata/number_text.h"

namespace kelvo {

std::string Column(std::string_view text, int width) {
  return PadRight(text, static_cast<std::size_t>(width < 0 ? 0 : width));
}

void ReportLine::Grow(std::size_t n) { text_.resize(std::max(text_.size() * 2, used_ + n + 256), ' '); }

ReportLine& ReportLine::RecordDate(std::string_view d) {
  if (d.size() < 8) return Put(RecordDateText(d));
  // Straight into the line: MM-DD from the date's middle and end, then
  // the year.
  char* p = Room(10);
  std::memcpy(p, d.data() + 4, 2);
  p[2] = '-';
  std::memcpy(p + 3, d.data() + 6, 2);
  p[5] = '-';
  std::memcpy(p + 6, d.data(), 4);
  used_ += 10;
  return *this;
}

ReportLine& ReportLine::Phone(std::string_view d) {
  if (d.size() < 10) return Put(PhoneText(d));
  char* p = Room(14);
  p[0] = '(';
  std::memcpy(p + 1, d.data(), 3);
  p[4] = ')';
  p[5] = ' ';
  std::memcpy(p + 6, d.data() + 3, 3);
  p[9] = '-';
  std::memcpy(p + 10, d.data() + 6, 4);
  used_ += 14;
  return *this;
}

std::string RecordDateText(std::string_view record_date) { return DateFromRecord(record_date); }

std::string PhoneText(std::string_view digits) {
  std::string d = PadRight(digits, 10);
  return "(" + d.substr(0, 3) + ") " + d.substr(3, 3) + "-" + d.substr(6, 4);
}

namespace {

constexpr std::string_view kAmountPicture = "########,.##";

// The column of a whole number of cents, or empty when it does not fit.
std::string CentsColumn(long long cents) {
  const bool negative = cents < 0;
  unsigned long long rest = negative ? 0ULL - static_cast<unsigned long long>(cents) : static_cast<unsigned long long>(cents);
  char text[32];
  char* p = text + sizeof text;
  *--p = char('0' + rest % 10);
  rest /= 10;
  *--p = char('0' + rest % 10);
  rest /= 10;
  *--p = '.';
  int digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0) *--p = ',';
    *--p = char('0' + rest % 10);
    rest /= 10;
    ++digits;
  } while (rest != 0);
  if (negative) *--p = '-';
  const std::size_t n = std::size_t(text + sizeof text - p);
  if (n > kAmountPicture.size()) return {};
  std::string column(kAmountPicture.size() - n, ' ');
  column.append(p, n);
  return column;
}

}  // namespace

std::string AmountColumn(double value) {
  // Amounts are near whole cents: those are written directly. The picture
  // rounds the value's 15 significant digits half up, which gives the
  // nearest cent whenever the value lies well inside it and has fewer than
  // twelve whole digits; anything else goes the general way.
  if (std::isfinite(value) && std::fabs(value) < 1e11) {
    const double scaled = value * 100;
    const double cents = std::nearbyint(scaled);
    if (std::fabs(scaled - cents) < 0.25) {
      std::string column = CentsColumn(static_cast<long long>(cents));
      if (!column.empty()) return column;
    }
  }
  return Column(FormatUsing(value, kAmountPicture), 12);
}

double ColumnNumber(std::string_view text) {
  // The leading number of the kept "-", digits and "." is what from_chars
  // reads of them; nothing readable is zero.
  std::string kept;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') kept.push_back(c);
  double value = 0;
  const auto read = std::from_chars(kept.data(), kept.data() + kept.size(), value);
  return read.ec == std::errc() ? value : 0;
}

}  // namespace kelvo
