// What a terminal in a locale without UTF-8 (LANG=C, Latin-1 ...) shows
// for each PC character: the character itself when the locale has it,
// else the terminal's own line-drawing character, else the nearest ASCII
// character (accents dropped, "+-|" for frames, a blank for the half
// blocks of button shadows). Nothing is sent that the locale cannot show.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace kelvo {

struct NarrowGlyph {
  enum class Kind {
    kByte,         // value is a byte of the locale's character set
    kLineDrawing,  // value is the letter of the terminal's line-drawing set
  };
  Kind kind = Kind::kByte;
  unsigned char value = ' ';
  friend bool operator==(const NarrowGlyph&, const NarrowGlyph&) = default;
};

// locale_byte: the locale's byte for a Unicode character, or -1 when it
// has none (wctob). line_drawing: the letters of the line-drawing set the
// terminal has (the first character of each pair of its "acsc"); empty
// when it must not be used (text printed after the screen is given back).
NarrowGlyph NarrowGlyphFor(std::uint8_t code, const std::function<int(char32_t)>& locale_byte,
                           std::string_view line_drawing);

// The ASCII character nearest to a PC character.
char NearestAscii(std::uint8_t code);

}  // namespace kelvo
