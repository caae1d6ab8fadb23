#include "data_screens/report/report_text.h"

#include "core/text.h"
#include "formdata/date_text.h"
#include "formdata/number_text.h"

namespace kelvo {

std::string Column(std::string_view text, int width) {
  return PadRight(text, static_cast<std::size_t>(width < 0 ? 0 : width));
}

ReportLine& ReportLine::Col(std::string_view text, int width) {
  const std::size_t w = std::size_t(width < 0 ? 0 : width);
  text_.append(text.substr(0, w));
  if (text.size() < w) text_.append(w - text.size(), ' ');
  return *this;
}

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

std::string AmountColumn(double value) { return Column(FormatUsing(value, "########,.##"), 12); }

double ColumnNumber(std::string_view text) {
  std::string kept;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') kept.push_back(c);
  return LeadingNumber(kept);
}

}  // namespace kelvo
