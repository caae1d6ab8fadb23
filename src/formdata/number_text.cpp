#include "formdata/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "core/text.h"
#include "formdata/field_types.h"

namespace kelvo {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }
bool IsSign(char c) { return c == '+' || c == '-'; }

std::string GeneralText(double value, int precision) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
  std::string out(buf, res.ptr);
  for (char& c : out)
    if (c == 'e') c = 'E';
  return out;
}

// Reads a plain decimal text (sign, digits, point, exponent with E) into a
// double; false when it does not read or is not finite.
bool ReadDecimal(std::string_view text, double& value) {
  std::string t(text);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  double v = 0;
  auto res = std::from_chars(t.data(), t.data() + t.size(), v);
  if (res.ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow does not read.
    std::size_t e = t.find_first_of("Ee");
    if (e != std::string::npos && e + 1 < t.size() && t[e + 1] == '-') {
      value = 0;
      return true;
    }
    return false;
  }
  if (res.ec != std::errc() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// A whole number read from the left (sign and digits), kept within
// +-999999999 so that later arithmetic on it cannot overflow.
long long ReadExponent(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && IsSign(text[i])) negative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) v = std::min<long long>(v * 10 + (text[i] - '0'), 999999999);
  return negative ? -v : v;
}

// The digits of |value| as a digit string and the place of the decimal
// point: value = 0.DIGITS x 10^point. No leading zeros; "" for zero.
struct DecimalDigits {
  std::string digits;
  int point = 0;
};

DecimalDigits DigitsOf(double value) {
  DecimalDigits out;
  std::string text = ShortestNumberText(std::fabs(value));
  std::size_t e = text.find('E');
  int exponent = 0;
  if (e != std::string::npos) {
    exponent = static_cast<int>(ReadExponent(std::string_view(text).substr(e + 1)));
    text.resize(e);
  }
  std::size_t dot = text.find('.');
  int point = static_cast<int>(dot == std::string::npos ? text.size() : dot);
  for (char c : text)
    if (IsDigit(c)) out.digits += c;
  std::size_t lead = 0;
  while (lead < out.digits.size() && out.digits[lead] == '0') ++lead;
  out.digits.erase(0, lead);
  out.point = point - static_cast<int>(lead) + exponent;
  if (out.digits.empty()) out.point = 0;
  return out;
}

// |value| rounded half up to `decimals` places, as a string of digits
// holding value x 10^decimals (at least decimals + 1 digits).
std::string RoundedDigits(double value, int decimals) {
  DecimalDigits d = DigitsOf(value);
  long keep = static_cast<long>(d.point) + decimals;  // digits before the rounding place
  std::string n;
  for (long j = 0; j < keep; ++j)
    n += (j < static_cast<long>(d.digits.size())) ? d.digits[static_cast<std::size_t>(j)] : '0';
  char round_digit =
      (keep >= 0 && keep < static_cast<long>(d.digits.size())) ? d.digits[static_cast<std::size_t>(keep)] : '0';
  if (round_digit >= '5') {
    int k = static_cast<int>(n.size()) - 1;
    while (k >= 0 && n[static_cast<std::size_t>(k)] == '9') n[static_cast<std::size_t>(k--)] = '0';
    if (k >= 0)
      ++n[static_cast<std::size_t>(k)];
    else
      n.insert(n.begin(), '1');
  }
  if (n.size() < static_cast<std::size_t>(decimals) + 1)
    n.insert(0, static_cast<std::size_t>(decimals) + 1 - n.size(), '0');
  return n;
}

std::string GroupThousands(const std::string& whole) {
  std::string out;
  int count = 0;
  for (auto it = whole.rbegin(); it != whole.rend(); ++it) {
    if (count > 0 && count % 3 == 0) out.insert(out.begin(), ',');
    out.insert(out.begin(), *it);
    ++count;
  }
  return out;
}

}  // namespace

std::string ShortestNumberText(double value) {
  if (value == 0 || !std::isfinite(value)) return "0";
  std::string text = GeneralText(value, 15);
  double back = 0;
  if (!ReadDecimal(text, back)) text = GeneralText(value, 17);  // next to the largest reals
  return text;
}

bool ReadLeadingNumber(std::string_view text, double& value) {
  value = 0;
  std::size_t i = 0;
  std::string t;
  if (i < text.size() && IsSign(text[i])) t += text[i++];
  bool digits = false;
  for (; i < text.size() && IsDigit(text[i]); ++i, digits = true) t += text[i];
  if (i < text.size() && text[i] == '.') {
    t += text[i++];
    for (; i < text.size() && IsDigit(text[i]); ++i, digits = true) t += text[i];
  }
  if (!digits) return true;
  if (i < text.size() && IsExponentLetter(text[i])) {
    std::size_t j = i + 1;
    std::string e = "E";
    if (j < text.size() && IsSign(text[j])) e += text[j++];
    bool exp_digits = false;
    for (; j < text.size() && IsDigit(text[j]); ++j, exp_digits = true) e += text[j];
    if (exp_digits) t += e;
  }
  if (t.back() == '.') t.pop_back();
  return ReadDecimal(t, value);
}

double LeadingNumber(std::string_view text) {
  double v = 0;
  return ReadLeadingNumber(text, v) ? v : 0;
}

NumberReading ParseNumber(std::string_view input) {
  NumberReading result;
  std::size_t b = 0, e = input.size();
  while (b < e && input[b] == ' ') ++b;
  while (e > b && input[e - 1] == ' ') --e;
  std::string s(input.substr(b, e - b));

  static constexpr std::string_view kAccepted = " +-.1234567890EeDd";
  int signs = 0, points = 0, exponents = 0, mantissa_digits = 0;
  long mantissa_start = -1;  // index of the mantissa's sign, -1: the start
  long point_at = -1;        // index of the point in the mantissa
  long exponent_at = -1;     // index of the exponent letter
  bool any_digit = false;
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    bool listed = c != ' ' && kAccepted.find(c) != std::string_view::npos;
    if (!listed || (IsExponentLetter(c) && !any_digit)) {
      s.erase(i, 1);
      continue;
    }
    if (IsSign(c)) {
      if (++signs == 3) break;
      if (exponent_at < 0) mantissa_start = static_cast<long>(i);
    } else if (c == '.') {
      if (++points == 2) break;
      if (exponent_at < 0) point_at = static_cast<long>(i);
    } else if (IsExponentLetter(c)) {
      if (++exponents == 2) break;
      exponent_at = static_cast<long>(i);
    } else {
      any_digit = true;
      if (exponent_at < 0) ++mantissa_digits;
    }
    ++i;
  }

  long k = mantissa_digits;
  if (point_at >= 0) k = std::max(0L, point_at - (mantissa_start + 1));
  if (k > 308) return result;

  if (exponent_at >= 0) {
    long long exponent = ReadExponent(std::string_view(s).substr(static_cast<std::size_t>(exponent_at) + 1));
    double mantissa = LeadingNumber(std::string_view(s).substr(0, static_cast<std::size_t>(exponent_at)));
    double scaled = mantissa / std::pow(10.0, static_cast<double>(k - 1));
    long long size = std::llabs(k + exponent - 1);
    if (size > 308 || (size == 308 && std::fabs(scaled) > 1.79769313486232)) return result;
  }

  // A text that passes the tests above can still lie beyond the largest
  // real (1.797693134862319E308 and the like): that is unreadable too.
  double value = 0;
  if (!ReadLeadingNumber(s, value)) return result;
  result.value = value;
  result.error = 0;
  return result;
}

std::string FormatUsing(double value, std::string_view picture, std::string_view currency) {
  const std::size_t width = picture.size();
  std::size_t dot = picture.find('.');
  int decimals = 0;
  if (dot != std::string_view::npos)
    for (std::size_t k = dot + 1; k < width; ++k)
      if (picture[k] == '#') ++decimals;
  bool commas = picture.find(',') != std::string_view::npos;
  bool dollar = picture.size() >= 2 && picture[0] == '$' && picture[1] == '$';

  std::string n = RoundedDigits(value, decimals);
  std::string whole = n.substr(0, n.size() - static_cast<std::size_t>(decimals));
  std::string fraction = n.substr(n.size() - static_cast<std::size_t>(decimals));
  bool negative = value < 0 && n.find_first_not_of('0') != std::string::npos;
  bool zero_whole = whole.find_first_not_of('0') == std::string::npos;
  if (zero_whole) whole = "0";
  if (commas) whole = GroupThousands(whole);

  std::string symbol;
  if (dollar) {
    symbol = std::string(currency);
    if (symbol.size() > 1) symbol += ' ';
  }
  auto build = [&](bool with_zero, std::string_view sym) {
    std::string r = negative ? "-" : "";
    r += sym;
    if (with_zero || !zero_whole) r += whole;
    if (dot != std::string_view::npos) r += '.';
    r += fraction;
    return r;
  };
  std::string r = build(true, symbol);
  if (r.size() > width) r = build(false, symbol);  // drop a lone leading 0 first
  if (r.size() > width && symbol.size() > 1) {
    // A long currency symbol gives way before the number does.
    std::string bare = build(!zero_whole, "");
    if (bare.size() < width) {
      std::size_t room = width - bare.size();
      std::string cut = symbol.substr(symbol.size() - room);
      r = build(!zero_whole, cut);
    }
  }
  if (r.size() > width) return "%" + build(true, dollar ? std::string_view(symbol) : "");
  return std::string(width - r.size(), ' ') + r;
}

std::string NumberPicture(const FieldDescriptor& field, int width) {
  if (width <= 0) return "";
  std::string pic(static_cast<std::size_t>(width), '#');
  int d = field.decimals;
  if (d > 0) {
    int pos = width - d - 1;  // 1-based place of the ","; the "." follows it
    if (pos > 0) {
      pic[static_cast<std::size_t>(pos - 1)] = ',';
      pic[static_cast<std::size_t>(pos)] = '.';
    }
  } else {
    pic[static_cast<std::size_t>(width - 1)] = ',';
  }
  if (EffectiveType(field) == ftype::kMoney && width >= 2) pic[0] = pic[1] = '$';
  return pic;
}

std::string FormattedNumber(double value, const FieldDescriptor& field, std::size_t width) {
  if (!std::isfinite(value)) value = 0;
  if (field.decimals >= 0) {
    std::string currency = "$";
    if (EffectiveType(field) == ftype::kMoney) {
      std::string own = TrimRight(std::string_view(field.currency_text, sizeof field.currency_text));
      if (!own.empty() && own.find('$') == std::string::npos) currency = own;
    }
    std::string r = FormatUsing(value, NumberPicture(field, static_cast<int>(width)), currency);
    return PadRight(r, width);
  }
  // Free format: the shortest form, with fewer digits when it is too wide;
  // a whole part that does not fit shows "%" rather than a wrong number.
  std::string s = ShortestNumberText(value);
  for (int precision = 14; s.size() > width && precision >= 1; --precision) {
    std::string t = GeneralText(value, precision);
    if (t.size() <= width) s = t;
  }
  if (s.size() > width) s = "%" + s;
  return PadRight(s, width);
}

void FormatNumber(double value, const FieldDescriptor& field, std::string& text) {
  text = FormattedNumber(value, field, text.size());
}

}  // namespace kelvo
