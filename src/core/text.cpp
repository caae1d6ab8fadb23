/*
 * Small text helpers, each working alone on a string_view, that follow the file's fixed-width
 * conventions: blanks and NULs both count as empty padding, case changes touch only ASCII letters,
 * and integers wrap like a 32-bit register.
 */
#include "core/text.h"

#include <cstdint>
#include <cstring>

namespace kelvo {

bool IsBlank(std::string_view text) {
  // Eight characters at a time: a byte is a blank or NUL exactly when it
  // has no bit set but the blank's.
  constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    if ((word | kBlanks) != kBlanks) return false;
  }
  // The bytes after the last full eight are checked one by one; an 11-byte text is one word, then
  // three single bytes.
  for (; i < text.size(); ++i)
    if (text[i] != ' ' && text[i] != '\0') return false;
  return true;
}

int FirstCharCode(std::string_view text) { return text.empty() ? -1 : static_cast<unsigned char>(text[0]); }

std::int32_t ParseInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint32_t value = 0;  // wraps like a 32-bit register instead of overflowing
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  // Negation is done unsigned: "-5" gives 2^32-5, which the cast reads back as -5.
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

std::string ProperCase(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Only a lowercase ASCII letter at the start or after a blank is raised, and the rest is left
    // as it is: "mcDONALD x" becomes "McDONALD X".
    if ((i == 0 || out[i - 1] == ' ') && out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 32);
  }
  return out;
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

std::string_view TrimmedRight(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  return text.substr(0, n);
}

std::string TrimRight(std::string_view text) { return std::string(TrimmedRight(text)); }

std::string TrimLeft(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return std::string(text.substr(i));
}

std::string PadRight(std::string_view text, std::size_t width) {
  // A text longer than the width is cut first, so "abcdef" at width 4 gives "abcd", and "ab" gives
  // "ab  ".
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

}  // namespace kelvo
