// Exact decimal quantities of refrigerant. Levels and amounts are kept as
// texts in the tables; every balance is worked out on their decimal digits
// as whole numbers of millionths, so no binary rounding ever creeps into a
// level.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo {

class Quantity {
 public:
  Quantity() = default;

  // The number in a stored or shown text: every character other than the
  // digits, "-" and "." is ignored (thousands separators, currency signs,
  // blanks); an empty text is 0. Digits beyond the sixth decimal are
  // rounded half away from zero. Nothing when the digits left do not form
  // one number (a second point or sign) or it is too large to hold exactly.
  static std::optional<Quantity> FromText(std::string_view text);
  static Quantity FromCents(std::int64_t cents) { return Quantity(cents * 10000); }
  // The value as a whole number of millionths, for exact arithmetic on it
  // (rates, weighted sums), and back.
  static Quantity FromMillionths(std::int64_t millionths) { return Quantity(millionths); }
  std::int64_t Millionths() const { return units_; }

  Quantity operator+(Quantity other) const { return Quantity(units_ + other.units_); }
  Quantity operator-(Quantity other) const { return Quantity(units_ - other.units_); }
  Quantity operator-() const { return Quantity(-units_); }
  Quantity& operator+=(Quantity other) {
    units_ += other.units_;
    return *this;
  }
  bool operator==(const Quantity&) const = default;
  bool IsZero() const { return units_ == 0; }

  // The value rounded half away from zero to `decimals` places (0 to 6) as
  // a dBASE numeric text: "-" for negatives, no separators, right-aligned in
  // `width`. Empty when it needs more than `width` characters.
  std::string Text(int decimals, std::size_t width) const;
  // The same without padding.
  std::string Plain(int decimals) const;

 private:
  explicit Quantity(std::int64_t units) : units_(units) {}
  static constexpr int kScale = 6;
  std::int64_t units_ = 0;  // millionths
};

}  // namespace kelvo
