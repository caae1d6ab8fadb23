/*
 * Reads decimal texts into whole millionths and writes them back out. FromText keeps only digits,
 * signs and points, then builds the whole part and up to six decimals as integers and rounds on
 * the seventh decimal. Plain rounds the magnitude to the asked places and rebuilds the digits
 * around a point. Text right-aligns Plain's result in a width.
 */
#include "domain/quantity.h"

#include <algorithm>

namespace kelvo {
namespace {

// Whole numbers of this many digits and their millionths stay far inside
// 64 bits.
constexpr int kMaxWholeDigits = 12;

std::int64_t PowerOfTen(int n) {
  std::int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

}  // namespace

std::optional<Quantity> Quantity::FromText(std::string_view text) {
  std::string kept;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') kept.push_back(c);
  bool negative = false;
  std::size_t at = 0;
  if (at < kept.size() && kept[at] == '-') {
    negative = true;
    ++at;
  }
  std::int64_t whole = 0, fraction = 0;
  int whole_digits = 0, fraction_digits = 0;
  bool point = false;
  int round_digit = -1;  // the first digit beyond the sixth decimal
  for (; at < kept.size(); ++at) {
    char c = kept[at];
    if (c == '-') return std::nullopt;
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    int digit = c - '0';
    if (!point) {
      // Leading zeros are dropped before counting, so "000123" uses three of the twelve whole
      // digits allowed.
      if (whole == 0 && digit == 0) continue;  // leading zeros
      if (++whole_digits > kMaxWholeDigits) return std::nullopt;
      whole = whole * 10 + digit;
    } else if (fraction_digits < kScale) {
      fraction = fraction * 10 + digit;
      ++fraction_digits;
    } else if (round_digit < 0) {
      round_digit = digit;
    }
  }
  // Short fractions are scaled up: "1.5" gives whole 1, fraction 5 of one digit, so 1 * 1,000,000
  // + 5 * 100,000 = 1,500,000.
  std::int64_t units = whole * PowerOfTen(kScale) + fraction * PowerOfTen(kScale - fraction_digits);
  // Only the seventh decimal decides the rounding: "0.0000004999" keeps 0, "0.0000005" becomes 1.
  if (round_digit >= 5) ++units;
  return Quantity(negative ? -units : units);
}

std::string Quantity::Plain(int decimals) const {
  decimals = std::clamp(decimals, 0, kScale);
  std::int64_t magnitude = units_ < 0 ? -units_ : units_;
  std::int64_t step = PowerOfTen(kScale - decimals);
  // With units 1,234,567 and 2 decimals, step is 10,000 and (1,234,567 + 5,000) / 10,000 = 123,
  // shown as "1.23".
  std::int64_t rounded = (magnitude + step / 2) / step;  // half away from zero
  std::int64_t unit = PowerOfTen(decimals);
  std::string whole = std::to_string(rounded / unit);
  // A negative that rounds to zero is shown without its sign.
  std::string text = (units_ < 0 && rounded != 0) ? "-" + whole : whole;
  if (decimals > 0) {
    std::string fraction = std::to_string(rounded % unit);
    // The fraction is zero-padded on the left: a remainder of 5 at 2 decimals gives ".05".
    text += "." + std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0') + fraction;
  }
  return text;
}

std::string Quantity::Text(int decimals, std::size_t width) const {
  std::string text = Plain(decimals);
  if (text.size() > width) return {};
  return std::string(width - text.size(), ' ') + text;
}

}  // namespace kelvo
