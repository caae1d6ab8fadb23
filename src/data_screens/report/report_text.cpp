#include "data_screens/report/report_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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
  const char text[10] = {d[4], d[5], '-', d[6], d[7], '-', d[0], d[1], d[2], d[3]};
  return Put(std::string_view(text, sizeof text));
}

ReportLine& ReportLine::Phone(std::string_view d) {
  if (d.size() < 10) return Put(PhoneText(d));
  const char text[14] = {'(', d[0], d[1], d[2], ')', ' ', d[3], d[4], d[5], '-', d[6], d[7], d[8], d[9]};
  return Put(std::string_view(text, sizeof text));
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
