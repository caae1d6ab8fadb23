// Pieces of report lines: fixed-width columns, dates, telephone numbers
// and the two-decimal amount column with thousands commas.
#pragma once

#include <string>
#include <string_view>

namespace kelvo {

// The text cut or blank-padded to the width.
std::string Column(std::string_view text, int width);

// A report line put together in one buffer, kept from line to line: the
// columns of Column() and the texts between them.
class ReportLine {
 public:
  ReportLine& Col(std::string_view text, int width);
  ReportLine& Put(std::string_view text) {
    text_.append(text);
    return *this;
  }
  ReportLine& Blanks(int n) {
    text_.append(std::size_t(n < 0 ? 0 : n), ' ');
    return *this;
  }
  // A record date YYYYMMDD as MM-DD-YYYY (RecordDateText without a copy).
  ReportLine& RecordDate(std::string_view record_date);
  // Ten stored digits as "(nnn) nnn-nnnn" (PhoneText without a copy).
  ReportLine& Phone(std::string_view digits);
  // Starts the next line.
  ReportLine& Clear() {
    text_.clear();
    return *this;
  }
  std::string_view Text() const { return text_; }

 private:
  std::string text_;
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
