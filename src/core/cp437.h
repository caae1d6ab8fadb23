// The PC character set (code page 437) and its Unicode equivalents, plus
// the small UTF-8 helpers the terminal and the text files need.
//
// Every one of the 256 codes has a glyph, as on the PC screen: 1..31 are
// the smileys, card suits, arrows and so on, 127 is the house, 128..255
// hold accented letters, box drawing, blocks and Greek/maths symbols.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvo {

// The Unicode character the PC shows for a CP437 code. Code 0 shows as a
// blank on the PC, so it maps to U+0020; code 255 is the no-break space.
char32_t Cp437ToUnicode(std::uint8_t code);

// The CP437 code of a Unicode character, or -1 when it has none. ASCII
// maps to itself (control characters included), the glyphs of 1..31 and
// 127 map back to their codes, and a few look-alikes are accepted (micro
// sign and Greek mu both give 230, Ohm sign 234, Greek beta 225, ...).
int UnicodeToCp437(char32_t ch);

// Appends the UTF-8 encoding of ch (invalid code points become U+FFFD).
void AppendUtf8(std::string& out, char32_t ch);

// Result of decoding one UTF-8 character at the start of a byte string.
struct Utf8Step {
  enum class Status {
    kOk,          // ch holds the character, length its byte count
    kIncomplete,  // the bytes so far start a valid sequence; more needed
    kInvalid,     // the first byte does not start a valid sequence
  };
  Status status = Status::kInvalid;
  char32_t ch = 0;
  std::size_t length = 0;
};
Utf8Step DecodeUtf8(std::string_view bytes);

// Converts CP437 text to UTF-8 for display or export.
std::string Cp437ToUtf8(std::string_view cp437);

// Converts UTF-8 text to CP437. Characters with no CP437 form are dropped;
// bytes that are not valid UTF-8 are read as Latin-1 characters.
std::string Utf8ToCp437(std::string_view utf8);

}  // namespace kelvo
