// Helpers shared by the source readers, the binary writers and the dumper:
// character set, colours, field type names and key names.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <map>

#include "asset_model.h"
#include "core/cp437.h"
#include "platform/key_codes.h"

namespace kelvo::assets {
namespace {

// The array index is the colour code, so a 4-bit attribute field indexes it directly.
constexpr std::array<const char*, 16> kColourNames = {
    "black",    "blue",      "green",      "cyan",      "red",      "magenta",      "brown",  "lightgray",
    "darkgray", "lightblue", "lightgreen", "lightcyan", "lightred", "lightmagenta", "yellow", "white"};

// The cast to unsigned char keeps tolower defined for bytes above 127.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Only spaces and tabs are stripped; an all-blank string gives "".
std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Matching ignores case and surrounding blanks, accepts the grey spellings besides the table
// names, and returns -1 for an unknown name.
int ColourCode(const std::string& name) {
  std::string n = Lower(Trim(name));
  if (n == "lightgrey") return 7;
  if (n == "gray" || n == "grey" || n == "darkgrey") return 8;
  for (std::size_t i = 0; i < kColourNames.size(); ++i) {
    if (n == kColourNames[i]) return static_cast<int>(i);
  }
  return -1;
}

struct TypeEntry {
  int code;
  const char* name;
  int stored;  // default length; 0 = the displayed width
};
// The codes are not contiguous; ParseTypeName rejects any code missing here, and TypeName prints
// it as a number.
constexpr TypeEntry kTypes[] = {
    {1, "text", 0},     {2, "uppertext", 0}, {3, "integer", 2}, {4, "real", 4},    {5, "double", 8},
    {6, "date", 2},     {7, "phone", 10},    {8, "ssn", 9},     {9, "zip", 9},     {10, "money", 8},
    {11, "calc", 0},    {14, "logical", 1},  {16, "digits", 0}, {17, "box", 0},    {18, "long", 4},
    {19, "datedmy", 2}, {22, "hook", 0},     {23, "name", 0},   {24, "button", 0},
};

}  // namespace

std::uint8_t Cp437FromUnicode(char32_t ch, const std::string& where, int line) {
  // Tabs are rejected by name before conversion; any other character that UnicodeToCp437 maps
  // outside 0..255 is reported as U+XXXX.
  if (ch == U'\t') throw AssetError(where, line, "tab characters are not allowed here");
  int code = UnicodeToCp437(ch);
  if (code < 0 || code > 255) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(ch));
    throw AssetError(where, line, std::string("character ") + buf + " has no code page 437 form");
  }
  return static_cast<std::uint8_t>(code);
}

std::string Utf8ToCp437Checked(const std::string& utf8, const std::string& where, int line) {
  std::string out;
  std::string_view rest(utf8);
  // Decodes one code point per step and emits exactly one byte for it; malformed UTF-8 or an
  // unmappable character throws.
  while (!rest.empty()) {
    Utf8Step step = DecodeUtf8(rest);
    if (step.status != Utf8Step::Status::kOk) throw AssetError(where, line, "invalid UTF-8");
    out.push_back(static_cast<char>(Cp437FromUnicode(step.ch, where, line)));
    rest.remove_prefix(step.length);
  }
  return out;
}

std::string Cp437ToUtf8Text(const std::string& cp437) { return Cp437ToUtf8(cp437); }

// Two hex digits are taken as the raw attribute byte ("1F" gives 0x1F); otherwise the text must be
// "<colour> on <colour>" with the background in the high nibble, so "yellow on blue" gives (1 <<
// 4) | 14 = 0x1E.
int ParseAttribute(const std::string& text, const std::string& where, int line) {
  std::string t = Trim(text);
  if (t.size() == 2 && std::isxdigit(static_cast<unsigned char>(t[0])) &&
      std::isxdigit(static_cast<unsigned char>(t[1]))) {
    return std::stoi(t, nullptr, 16);
  }
  std::string lower = Lower(t);
  std::size_t on = lower.find(" on ");
  if (on != std::string::npos) {
    int fg = ColourCode(lower.substr(0, on));
    int bg = ColourCode(lower.substr(on + 4));
    if (fg >= 0 && bg >= 0) return (bg << 4) | fg;
  }
  throw AssetError(where, line, "not an attribute: \"" + t + "\" (two hex digits or <colour> on <colour>)");
}

// The inverse of the named form of ParseAttribute; only the low 8 bits matter, so 0x1E gives
// "yellow on blue".
std::string AttributeName(int attr) {
  return std::string(kColourNames[attr & 15]) + " on " + kColourNames[(attr >> 4) & 15];
}

// Accepts a table name in any case or a decimal code that appears in kTypes; "Integer" and "3"
// both give 3, while "12" throws.
int ParseTypeName(const std::string& text, const std::string& where, int line) {
  std::string t = Lower(Trim(text));
  for (const TypeEntry& e : kTypes) {
    if (t == e.name) return e.code;
  }
  if (!t.empty() &&
      std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    int code = std::stoi(t);
    for (const TypeEntry& e : kTypes) {
      if (code == e.code) return code;
    }
  }
  throw AssetError(where, line, "unknown field type \"" + t + "\"");
}

std::string TypeName(int code) {
  for (const TypeEntry& e : kTypes) {
    if (code == e.code) return e.name;
  }
  return std::to_string(code);
}

// A calc field (11) takes the stored length of its result type given in extra, and a calc result
// also falls back to the width; calc with extra 5 gives 8, and an unlisted type gives the width.
int DefaultLength(int type, int extra, int width) {
  if (type == 11) {
    if (extra == 11) return width;
    return DefaultLength(extra, 0, width);
  }
  for (const TypeEntry& e : kTypes) {
    if (type == e.code) return e.stored != 0 ? e.stored : width;
  }
  return width;
}

// Returns 0 for text it does not recognise.
int ParseKeyName(const std::string& text) {
  static const std::map<std::string, int> kKeys = {
      {"enter", key::kEnter}, {"esc", key::kEsc},   {"tab", key::kTab},     {"home", key::kHome}, {"up", key::kUp},
      {"pgup", key::kPgUp},   {"left", key::kLeft}, {"right", key::kRight}, {"end", key::kEnd},   {"down", key::kDown},
      {"pgdn", key::kPgDn},   {"ins", key::kIns},   {"del", key::kDel},
  };
  std::string t = Lower(Trim(text));
  auto it = kKeys.find(t);
  if (it != kKeys.end()) return it->second;
  if (t.size() >= 2 && t[0] == 'f') {
    bool digits =
        std::all_of(t.begin() + 1, t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    if (digits) {
      int n = std::stoi(t.substr(1));
      // Only F1..F10 are accepted; their codes count down from kF1, so F3 is kF1 - 2.
      if (n >= 1 && n <= 10) return key::kF1 - (n - 1);
    }
  }
  // Alt keys are written as exactly four characters with no separator, such as "altx"; the letter
  // reaches AltLetter in lower case because the text has been lowered.
  if (t.size() == 4 && t.compare(0, 3, "alt") == 0 && std::isalpha(static_cast<unsigned char>(t[3]))) {
    return key::AltLetter(t[3]);
  }
  return 0;
}

}  // namespace kelvo::assets
