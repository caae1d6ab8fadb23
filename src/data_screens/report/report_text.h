// Pieces of report lines: fixed-width columns, dates, telephone numbers
// and the two-decimal amount column with thousands commas.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "core/text.h"

namespace kelvo {

// The text cut or blank-padded to the width.
std::string Column(std::string_view text, int width);

// A report line put together in one buffer, kept from line to line: the
// columns of Column() and the texts between them. The buffer is kept blank
// past the line, so that padding and blanks cost no writing, and pieces
// are copied straight in.
class ReportLine {
 public:
  ReportLine& Col(std::string_view text, int width) {
    const std::size_t w = std::size_t(width < 0 ? 0 : width);
    char* p = Room(w);
    CopyShort(p, text.data(), text.size() < w ? text.size() : w);
    used_ += w;
    return *this;
  }
  ReportLine& Put(std::string_view text) {
    CopyShort(Room(text.size()), text.data(), text.size());
    used_ += text.size();
    return *this;
  }
  // The text without its trailing blanks and NULs (as TrimRight).
  ReportLine& PutTrimmed(std::string_view text) { return Put(TrimmedRight(text)); }
  ReportLine& Blanks(int n) {
    const std::size_t w = std::size_t(n < 0 ? 0 : n);
    Room(w);
    used_ += w;
    return *this;
  }
  // A record date YYYYMMDD as MM-DD-YYYY (RecordDateText without a copy).
  ReportLine& RecordDate(std::string_view record_date);
  // Ten stored digits as "(nnn) nnn-nnnn" (PhoneText without a copy).
  ReportLine& Phone(std::string_view digits);
  // Starts the next line.
  ReportLine& Clear() {
    std::memset(text_.data(), ' ', used_);
    used_ = 0;
    return *this;
  }
  std::string_view Text() const { return std::string_view(text_.data(), used_); }

 private:
  // Where the next n characters go (blanks until written).
  char* Room(std::size_t n) {
    if (used_ + n > text_.size()) [[unlikely]]
      Grow(n);
    return text_.data() + used_;
  }
  void Grow(std::size_t n);
  // A copy of the few bytes of a column in at most two overlapping moves
  // of a fixed size (a call of memcpy costs more than the copy).
  static void CopyShort(char* to, const char* from, std::size_t n) {
    if (n >= 16 && n <= 32) {
      std::memcpy(to, from, 16);
      std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8 && n < 16) {
      std::memcpy(to, from, 8);
      std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
      std::memcpy(to, from, 4);
      std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n < 4) {
      for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    } else {
      std::memcpy(to, from, n);
    }
  }

  std::string text_;
  std::size_t used_ = 0;
};
// MM-DD-YYYY of a record date YYYYMMDD.
std::string RecordDateText(std::string_view record_date);
// "(nnn) nnn-nnnn" of ten stored digits.
std::string PhoneText(std::string_view digits);
// A number right-aligned in 12 characters with two decimals and thousands
// commas ("    1,234.50").
std::string AmountColumn(double value);
// The number in a printed or stored text, reading only its digits, "-"
// and "." (so "   -1,234.50" is -1234.5).
double ColumnNumber(std::string_view text);

}  // namespace kelvo
