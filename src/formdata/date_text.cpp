/*
 * Converts between form date text (MM-DD-YYYY) and record dates (YYYYMMDD), and completes typed
 * dates in place. NormalizeDate zero-pads the month and day, sets the dashes, and widens short
 * years through YearFromTwoDigits. A blank date in a form still carries a century in the year, and
 * IsBlankDateText accepts either "19" or the current century there.
 */
#include "formdata/date_text.h"

#include "core/calendar.h"

namespace kelvo {
namespace {

// Characters first..first+count-1 (1-based) of a text, blanks where the
// text is shorter.
std::string Slice(std::string_view text, std::size_t first, std::size_t count) {
  // Positions are 1-based. Positions past the end read as blanks, so the result always has exactly
  // count characters.
  std::string out(count, ' ');
  for (std::size_t k = 0; k < count; ++k)
    if (first - 1 + k < text.size()) out[k] = text[first - 1 + k];
  return out;
}

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

}  // namespace

void NormalizeDate(std::string& text) { NormalizeDate(text, CurrentYear()); }

void NormalizeDate(std::string& text, int current_year) {
  // Padding to 10 keeps the fixed indexes below and text.substr(6) inside the string.
  if (text.size() < 10) text.resize(10, ' ');
  // Offsets 0 and 3 are the month and the day. A lone digit such as "3 " becomes "03", while two
  // characters or all blanks are kept as they are.
  for (std::size_t group : {0u, 3u}) {
    std::string digits = WithoutBlanks(text.substr(group, 2));
    if (digits.size() == 1 && digits[0] >= '0' && digits[0] <= '9') {
      text[group] = '0';
      text[group + 1] = digits[0];
    }
    text[group + 2] = '-';
  }
  // These are the century digits of the current year: 2026 gives "20".
  const char century[3] = {static_cast<char>('0' + current_year / 1000 % 10),
                           static_cast<char>('0' + current_year / 100 % 10), '\0'};
  const bool no_month_day = WithoutBlanks(text.substr(0, 2)).empty() && WithoutBlanks(text.substr(3, 2)).empty();
  std::string year = WithoutBlanks(text.substr(6));
  const bool digits = !year.empty() && year.size() <= 2 && year.find_first_not_of("0123456789") == std::string::npos;
  if (year.empty()) {
    year = century;
  } else if (year == century || (year == "19" && no_month_day)) {
    // A bare century: a blank date, or a year not finished. A year of
    // three characters is left alone too: it is unfinished, and no window
    // can tell what it means.
  } else if (digits) {
    year = std::to_string(YearFromTwoDigits(std::stoi(year), current_year));
  }
  std::size_t room = text.size() - 6;
  // The year is written left-aligned from offset 6 and blank-padded to the end of the text, so a
  // longer text keeps blanks after a four-digit year.
  year.resize(room, ' ');
  text.replace(6, room, year);
}

std::string BlankDateText() { return "  -  -" + CurrentCenturyText() + "  "; }

bool IsBlankDateText(std::string_view text) {
  if (text.size() < 10) return false;
  if (text.substr(0, 6) != "  -  -" || text.substr(8, 2) != "  ") return false;
  std::string_view century = text.substr(6, 2);
  if (century != "19" && century != CurrentCenturyText()) return false;
  return WithoutBlanks(text.substr(10)).empty();
}

// For example, "03-05-1993" becomes "19930305", and DateFromRecord turns "19930305" back into
// "03-05-1993".
std::string DateToRecord(std::string_view text) { return Slice(text, 7, 4) + Slice(text, 1, 2) + Slice(text, 4, 2); }

std::string DateFromRecord(std::string_view text) {
  return Slice(text, 5, 2) + "-" + Slice(text, 7, 2) + "-" + Slice(text, 1, 4);
}

}  // namespace kelvo
