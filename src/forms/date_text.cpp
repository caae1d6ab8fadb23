#include "forms/date_text.h"

namespace kelvo {
namespace {

// Characters first..first+count-1 (1-based) of a text, blanks where the
// text is shorter.
std::string Slice(std::string_view text, std::size_t first, std::size_t count) {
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

void NormalizeDate(std::string& text) {
  if (text.size() < 10) text.resize(10, ' ');
  for (std::size_t group : {0u, 3u}) {
    std::string digits = WithoutBlanks(text.substr(group, 2));
    if (digits.size() == 1 && digits[0] >= '0' && digits[0] <= '9') {
      text[group] = '0';
      text[group + 1] = digits[0];
    }
    text[group + 2] = '-';
  }
  std::string year = WithoutBlanks(text.substr(6));
  // A year of three characters is left alone: putting "19" before it would
  // turn an unfinished 199 into the valid but wrong year 1919.
  if (year.size() <= 2 && year != "19" && year != "20") year = "19" + year;
  std::size_t room = text.size() - 6;
  year.resize(room, ' ');
  text.replace(6, room, year);
}

std::string DateToRecord(std::string_view text) {
  return Slice(text, 7, 4) + Slice(text, 1, 2) + Slice(text, 4, 2);
}

std::string DateFromRecord(std::string_view text) {
  return Slice(text, 5, 2) + "-" + Slice(text, 7, 2) + "-" + Slice(text, 1, 4);
}

}  // namespace kelvo
