#include "core/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kelvo {
namespace {

// Glyphs of codes 0..31 and 128..255 as the PC's character generator
// draws them. 0 is a blank; 32..126 are ASCII; 127 is the house.
constexpr std::array<char32_t, 32> kLowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

constexpr std::array<char32_t, 128> kHighGlyphs = {
    // 0x80
    0x00C7,
    0x00FC,
    0x00E9,
    0x00E2,
    0x00E4,
    0x00E0,
    0x00E5,
    0x00E7,
    0x00EA,
    0x00EB,
    0x00E8,
    0x00EF,
    0x00EE,
    0x00EC,
    0x00C4,
    0x00C5,
    // 0x90
    0x00C9,
    0x00E6,
    0x00C6,
    0x00F4,
    0x00F6,
    0x00F2,
    0x00FB,
    0x00F9,
    0x00FF,
    0x00D6,
    0x00DC,
    0x00A2,
    0x00A3,
    0x00A5,
    0x20A7,
    0x0192,
    // 0xA0
    0x00E1,
    0x00ED,
    0x00F3,
    0x00FA,
    0x00F1,
    0x00D1,
    0x00AA,
    0x00BA,
    0x00BF,
    0x2310,
    0x00AC,
    0x00BD,
    0x00BC,
    0x00A1,
    0x00AB,
    0x00BB,
    // 0xB0
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x2561,
    0x2562,
    0x2556,
    0x2555,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x255C,
    0x255B,
    0x2510,
    // 0xC0
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x255E,
    0x255F,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x2567,
    // 0xD0
    0x2568,
    0x2564,
    0x2565,
    0x2559,
    0x2558,
    0x2552,
    0x2553,
    0x256B,
    0x256A,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x258C,
    0x2590,
    0x2580,
    // 0xE0
    0x03B1,
    0x00DF,
    0x0393,
    0x03C0,
    0x03A3,
    0x03C3,
    0x00B5,
    0x03C4,
    0x03A6,
    0x0398,
    0x03A9,
    0x03B4,
    0x221E,
    0x03C6,
    0x03B5,
    0x2229,
    // 0xF0
    0x2261,
    0x00B1,
    0x2265,
    0x2264,
    0x2320,
    0x2321,
    0x00F7,
    0x2248,
    0x00B0,
    0x2219,
    0x00B7,
    0x221A,
    0x207F,
    0x00B2,
    0x25A0,
    0x00A0,
};

// Characters that look the same as a CP437 glyph but have another code
// point; accepted on input.
constexpr std::array<std::pair<char32_t, std::uint8_t>, 10> kLookAlikes = {{
    {0x03B2, 0xE1},  // Greek beta -> sharp s / beta
    {0x03BC, 0xE6},  // Greek mu -> micro
    {0x2126, 0xEA},  // Ohm sign -> Omega
    {0x2205, 0xED},  // empty set -> phi
    {0x03D5, 0xED},  // phi symbol
    {0x2208, 0xEE},  // element of -> epsilon
    {0x2211, 0xE4},  // n-ary summation -> Sigma
    {0x220F, 0xE3},  // n-ary product -> pi
    {0x2713, 0xFB},  // check mark -> square root
    {0x22C5, 0xF9},  // dot operator -> bullet operator
}};

struct ReverseEntry {
  char32_t ch;
  std::uint8_t code;
};

// Unicode -> CP437 for everything outside ASCII, sorted for binary search.
const std::array<ReverseEntry, 32 + 1 + 128 + kLookAlikes.size()>& ReverseTable() {
  static const auto table = [] {
    std::array<ReverseEntry, 32 + 1 + 128 + kLookAlikes.size()> t{};
    std::size_t n = 0;
    t[n++] = {0x0000, 0};  // NUL keeps its code
    for (int i = 1; i < 32; ++i) t[n++] = {kLowGlyphs[i], static_cast<std::uint8_t>(i)};
    t[n++] = {0x2302, 127};
    for (int i = 0; i < 128; ++i) t[n++] = {kHighGlyphs[i], static_cast<std::uint8_t>(128 + i)};
    for (const auto& [ch, code] : kLookAlikes) t[n++] = {ch, code};
    std::sort(t.begin(), t.end(), [](const ReverseEntry& a, const ReverseEntry& b) { return a.ch < b.ch; });
    return t;
  }();
  return table;
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t code) {
  if (code < 32) return kLowGlyphs[code];
  if (code < 127) return code;
  if (code == 127) return 0x2302;
  return kHighGlyphs[code - 128];
}

int UnicodeToCp437(char32_t ch) {
  if (ch < 128) return static_cast<int>(ch);
  const auto& table = ReverseTable();
  auto it =
      std::lower_bound(table.begin(), table.end(), ch, [](const ReverseEntry& e, char32_t c) { return e.ch < c; });
  if (it != table.end() && it->ch == ch) return it->code;
  return -1;
}

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = 0xFFFD;
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

Utf8Step DecodeUtf8(std::string_view bytes) {
  using Status = Utf8Step::Status;
  if (bytes.empty()) return {Status::kIncomplete, 0, 0};
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  if (b0 < 0x80) return {Status::kOk, b0, 1};

  std::size_t length;
  char32_t ch;
  char32_t min_value;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, ch = b0 & 0x1F, min_value = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, ch = b0 & 0x0F, min_value = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, ch = b0 & 0x07, min_value = 0x10000;
  } else {
    return {Status::kInvalid, 0, 1};
  }

  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {Status::kIncomplete, 0, 0};
    const auto b = static_cast<unsigned char>(bytes[i]);
    if ((b & 0xC0) != 0x80) return {Status::kInvalid, 0, 1};
    ch = (ch << 6) | (b & 0x3F);
    // Reject overlong forms and surrogates as soon as the second byte
    // tells, so that an incomplete sequence is never reported for them.
    if (i == 1) {
      if (length == 3 && b0 == 0xE0 && b < 0xA0) return {Status::kInvalid, 0, 1};
      if (length == 3 && b0 == 0xED && b > 0x9F) return {Status::kInvalid, 0, 1};
      if (length == 4 && b0 == 0xF0 && b < 0x90) return {Status::kInvalid, 0, 1};
      if (length == 4 && b0 == 0xF4 && b > 0x8F) return {Status::kInvalid, 0, 1};
    }
  }
  if (ch < min_value) return {Status::kInvalid, 0, 1};
  return {Status::kOk, ch, length};
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    const auto code = static_cast<std::uint8_t>(c);
    // Text keeps its control characters (line ends, tabs); only the
    // screen shows their glyphs.
    AppendUtf8(out, code < 32 ? char32_t{code} : Cp437ToUnicode(code));
  }
  return out;
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    Utf8Step step = DecodeUtf8(utf8);
    char32_t ch;
    if (step.status == Utf8Step::Status::kOk) {
      ch = step.ch;
      utf8.remove_prefix(step.length);
    } else {
      ch = static_cast<unsigned char>(utf8[0]);  // Latin-1
      utf8.remove_prefix(1);
    }
    const int code = UnicodeToCp437(ch);
    if (code >= 0) out.push_back(static_cast<char>(code));
  }
  return out;
}

}  // namespace kelvo
