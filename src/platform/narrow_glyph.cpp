/*
 * Maps each PC character code to something a terminal without UTF-8 can show. NarrowGlyphFor
 * passes printable ASCII through, then asks the caller's locale_byte callback for the character's
 * Unicode form, then tries a VT100 line-drawing letter from FrameGlyph or SymbolLetter if the
 * terminal's set has it, and finally falls back to NearestAscii. NearestAscii reads three fixed
 * tables for the ranges 1..31, 128..175 and 224..255, and decides 176..223 by frame shape or
 * shade. Nothing is shared between calls; only the callback can vary the result.
 */
#include "platform/narrow_glyph.h"

#include "core/cp437.h"

namespace kelvo {
namespace {

// Codes 1..31, 128..175 and 224..255 without their accents and symbols.
constexpr std::string_view kLowAscii = "?oo****oooooo***><|!PS-|^v><L-^v";
constexpr std::string_view kLettersAscii = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--?\?!<>";
constexpr std::string_view kGreekAscii = "asGpSsutFOOd8fen=+><||/~o..vn2# ";
// The sizes must match the ranges NearestAscii indexes, so code - 128 for 128..175 and code - 224
// for 224..255 stay inside the tables.
static_assert(kLowAscii.size() == 32 && kLettersAscii.size() == 48 && kGreekAscii.size() == 32);

enum class Line { kNone, kHorizontal, kDoubleHorizontal, kVertical, kCorner };

// The VT100 line-drawing letter of a frame character and its shape.
struct LineGlyph {
  char letter;
  Line shape;
};

// Single and double lines share one VT100 letter, because that set has a single line weight. The
// shape is kept so NearestAscii can still draw a double horizontal as '='. Codes that are not
// frames give letter 0 and kNone.
LineGlyph FrameGlyph(std::uint8_t code) {
  switch (code) {
    case 196:
      return {'q', Line::kHorizontal};
    case 205:
      return {'q', Line::kDoubleHorizontal};
    case 179:
    case 186:
      return {'x', Line::kVertical};
    case 218:
    case 201:
    case 213:
    case 214:
      return {'l', Line::kCorner};
    case 191:
    case 187:
    case 184:
    case 183:
      return {'k', Line::kCorner};
    case 192:
    case 200:
    case 212:
    case 211:
      return {'m', Line::kCorner};
    case 217:
    case 188:
    case 190:
    case 189:
      return {'j', Line::kCorner};
    case 195:
    case 204:
    case 198:
    case 199:
      return {'t', Line::kCorner};
    case 180:
    case 185:
    case 181:
    case 182:
      return {'u', Line::kCorner};
    case 194:
    case 203:
    case 209:
    case 210:
      return {'w', Line::kCorner};
    case 193:
    case 202:
    case 207:
    case 208:
      return {'v', Line::kCorner};
    case 197:
    case 206:
    case 216:
    case 215:
      return {'n', Line::kCorner};
    default:
      return {0, Line::kNone};
  }
}

// The line-drawing letter of the other symbols the VT100 set has.
char SymbolLetter(std::uint8_t code) {
  // Returns 0 for codes with no letter, which NarrowGlyphFor reads as no line-drawing choice.
  switch (code) {
    case 176:
    case 177:
    case 178:
      return 'a';  // shades: checker board
    case 219:
      return '0';  // full block
    case 4:
      return '`';  // diamond
    case 248:
      return 'f';  // degree
    case 241:
      return 'g';  // plus/minus
    case 7:
    case 249:
    case 250:
      return '~';  // bullet
    case 27:
    case 17:
      return ',';  // arrows
    case 26:
    case 16:
      return '+';
    case 25:
    case 31:
      return '.';
    case 24:
    case 30:
      return '-';
    case 243:
      return 'y';  // less or equal
    case 242:
      return 'z';  // greater or equal
    case 227:
      return '{';  // pi
    case 156:
      return '}';  // pound sign
    default:
      return 0;
  }
}

}  // namespace

char NearestAscii(std::uint8_t code) {
  if (code >= 32 && code < 127) return static_cast<char>(code);
  if (code == 0) return ' ';
  // Code 0 was handled above, so only 1..31 reach this table.
  if (code < 32) return kLowAscii[code];
  if (code == 127) return '^';
  if (code < 176) return kLettersAscii[code - 128];
  if (code >= 224) return kGreekAscii[code - 224];
  // Only codes 176..223 get here, since the table branches above cover every other range.
  switch (FrameGlyph(code).shape) {
    case Line::kHorizontal:
      return '-';
    case Line::kDoubleHorizontal:
      return '=';
    case Line::kVertical:
      return '|';
    case Line::kCorner:
      return '+';
    case Line::kNone:
      break;
  }
  switch (code) {
    case 176:
      return '.';
    case 177:
      return ':';
    case 178:
    case 219:
      return '#';
    default:
      // Codes in 176..223 that are neither frames, shades nor the full block.
      return ' ';  // half blocks: button shadows
  }
}

NarrowGlyph NarrowGlyphFor(std::uint8_t code, const std::function<int(char32_t)>& locale_byte,
                           std::string_view line_drawing) {
  using Kind = NarrowGlyph::Kind;
  if (code >= 32 && code < 127) return {Kind::kByte, code};
  // Code 255 is sent as a blank, the same as 0, without asking the locale.
  if (code == 0 || code == 255) return {Kind::kByte, ' '};
  // A locale of more than ASCII (Latin-1 ...) may have the character.
  const int own = locale_byte(Cp437ToUnicode(code));
  // Only a byte in 0xA0..0xFF is used. A result of -1, or any byte below 0xA0, falls through to
  // line drawing or ASCII.
  if (own >= 0xA0 && own <= 0xFF) return {Kind::kByte, static_cast<unsigned char>(own)};
  char letter = FrameGlyph(code).letter;
  if (!letter) letter = SymbolLetter(code);
  // With an empty line_drawing nothing matches, so frames come out as plain ASCII such as '+',
  // '-', '|' and '='.
  if (letter && line_drawing.find(letter) != std::string_view::npos) {
    return {Kind::kLineDrawing, static_cast<unsigned char>(letter)};
  }
  return {Kind::kByte, static_cast<unsigned char>(NearestAscii(code))};
}

}  // namespace kelvo
