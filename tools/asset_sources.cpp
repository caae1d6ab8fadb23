// Reading the readable sources of screens, forms and help pages (see
// assets/FORMAT.md).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "asset_model.h"
#include "core/calendar.h"
#include "core/cp437.h"

namespace kelvo::assets {
namespace {

// Splits on "\n" after dropping a leading UTF-8 byte order mark, and removes one trailing "\r" per
// line so CRLF files read the same. A final newline would leave an empty last entry, and that
// entry is removed. So "a\nb\n" gives {"a", "b"} and "" gives no lines. Callers use index + 1 as
// the line number in messages.
std::vector<std::string> SplitLines(std::string text) {
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // "<=" lets text with no final newline still give up its last line.
  while (start <= text.size()) {
    std::size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Blank lines and lines whose first non-blank character is '#' are ignored everywhere except
// inside text and attrs blocks, which TakeBlock takes verbatim.
bool IsSkippable(const std::string& line) {
  std::string t = Trim(line);
  return t.empty() || t[0] == '#';
}

// A value without a trailing comment (a "#" after a blank).
std::string StripComment(const std::string& value) {
  // A '#' starts a comment only after a blank. So "A#B" stays whole, while "yes  # note" becomes
  // "yes".
  for (std::size_t i = 1; i < value.size(); ++i) {
    if (value[i] == '#' && (value[i - 1] == ' ' || value[i - 1] == '\t')) return Trim(value.substr(0, i));
  }
  return value;
}

// "keyword rest": the keyword lower-cased, the rest trimmed and without a
// trailing comment.
std::pair<std::string, std::string> SplitDirective(const std::string& line) {
  // Only the keyword is lower-cased, so keywords match in any case. The rest keeps its case.
  std::string t = Trim(line);
  std::size_t sp = t.find_first_of(" \t");
  if (sp == std::string::npos) return {Lower(t), ""};
  return {Lower(t.substr(0, sp)), StripComment(Trim(t.substr(sp)))};
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The whole trimmed text must be consumed by strtol, so "12x" and "" are rejected. Too-large input
// saturates to LONG_MIN or LONG_MAX, which the inclusive lo..hi check rejects for the ranges
// passed in this file. `what` names the directive in the message.
long ParseInt(const std::string& s, const std::string& where, int line, long lo, long hi, const char* what) {
  std::string t = Trim(s);
  char* end = nullptr;
  long v = t.empty() ? 0 : std::strtol(t.c_str(), &end, 10);
  if (t.empty() || *end != '\0')
    throw AssetError(where, line, std::string(what) + ": not a whole number: \"" + t + "\"");
  if (v < lo || v > hi) {
    throw AssetError(where, line,
                     std::string(what) + " must be from " + std::to_string(lo) + " to " + std::to_string(hi));
  }
  return v;
}

// Needs exactly `count` blank-separated words, each checked against the same range.
std::vector<long> ParseInts(const std::string& s, std::size_t count, const std::string& where, int line, long lo,
                            long hi, const char* what) {
  std::vector<std::string> words = Words(s);
  if (words.size() != count) {
    throw AssetError(where, line, std::string(what) + " needs " + std::to_string(count) + " numbers");
  }
  std::vector<long> values;
  for (const std::string& w : words) values.push_back(ParseInt(w, where, line, lo, hi, what));
  return values;
}

// Names of screens and forms have up to 8 characters; column names, as in
// dBASE, up to 10.
std::string ParseName(const std::string& s, const std::string& where, int line, std::size_t longest = 8) {
  // The name is upper-cased, so "main" and "MAIN" are the same name to the duplicate check in
  // ReadAssetsDirectory. Only bytes 33 to 126 are allowed.
  std::string t = Trim(s);
  if (t.empty() || t.size() > longest)
    throw AssetError(where, line, "a name must have 1 to " + std::to_string(longest) + " characters");
  for (char& c : t) {
    if (static_cast<unsigned char>(c) <= 32 || static_cast<unsigned char>(c) >= 127) {
      throw AssetError(where, line, "a name must be printable ASCII without blanks");
    }
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return t;
}

// "K = attribute" of a color line.
std::pair<char32_t, int> ParseColourKey(const std::string& rest, const std::string& where, int line) {
  std::string_view r(rest);
  Utf8Step step = DecodeUtf8(r);
  // '.' is excluded because attrs blocks use '.' and blank for "leave the default".
  if (step.status != Utf8Step::Status::kOk || step.ch <= 32 || step.ch >= 127 || step.ch == '.' || step.ch == '#') {
    throw AssetError(where, line, "a colour key is one printable ASCII character (not blank, . or #)");
  }
  std::string value = Trim(std::string(r.substr(step.length)));
  // The '=' is optional, so "A = 1F" and "A 1F" both parse.
  if (!value.empty() && value[0] == '=') value = Trim(value.substr(1));
  return {step.ch, ParseAttribute(value, where, line)};
}

// The code points of a UTF-8 line.
std::vector<char32_t> CodePoints(const std::string& text, const std::string& where, int line) {
  // Any malformed UTF-8 sequence in the line is an error, reported at that line.
  std::vector<char32_t> out;
  std::string_view rest(text);
  while (!rest.empty()) {
    Utf8Step step = DecodeUtf8(rest);
    if (step.status != Utf8Step::Status::kOk) throw AssetError(where, line, "invalid UTF-8");
    out.push_back(step.ch);
    rest.remove_prefix(step.length);
  }
  return out;
}

// Reads `count` verbatim lines after line index i (a "text" or "attrs" line).
std::vector<std::pair<int, std::string>> TakeBlock(const std::vector<std::string>& lines, std::size_t& i, int count,
                                                   const std::string& where, const char* what) {
  // Advances the caller's index i past the block, so the caller's loop continues after it. The
  // lines are taken unchanged, even ones that look like comments or keywords, and are paired with
  // 1-based line numbers. If the file ends early, the error names the file's last line.
  std::vector<std::pair<int, std::string>> block;
  for (int k = 0; k < count; ++k) {
    ++i;
    if (i >= lines.size()) {
      throw AssetError(
          where, static_cast<int>(i),
          std::string(what) + " needs " + std::to_string(count) + " lines, the file ends after " + std::to_string(k));
    }
    block.emplace_back(static_cast<int>(i) + 1, lines[i]);
  }
  return block;
}

// Unlike SplitDirective, this keeps the value's case and any "#" comment text, trimming only
// blanks at both ends. Choices, currency, help and formula use it so their text arrives as typed.
std::string RestOfLine(const std::string& line) {
  std::string t = line;
  std::size_t b = t.find_first_not_of(" \t");
  std::size_t sp = t.find_first_of(" \t", b);
  if (sp == std::string::npos) return "";
  std::size_t v = t.find_first_not_of(" \t", sp);
  if (v == std::string::npos) return "";
  std::string value = t.substr(v);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
  return value;
}

double ParseBound(const std::string& s, const std::string& where, int line) {
  std::string t = Trim(s);
  // Only text shaped exactly MM-DD-YYYY with digits is treated as a date. "12-31" is too short, so
  // it goes to strtod, stops at '-' and is rejected.
  if (t.size() == 10 && t[2] == '-' && t[5] == '-') {
    bool digits = true;
    for (int k : {0, 1, 3, 4, 6, 7, 8, 9}) digits = digits && std::isdigit(static_cast<unsigned char>(t[k]));
    if (digits) {
      // The program's own conversion; a date that does not come back as
      // the same text does not exist (02-30) or is out of range.
      const int day = TextToDay(t);
      // A valid date returns its day number, the form DumpForm prints back through DayToText.
      if (day == kBadDay || DayToText(day) != t)
        throw AssetError(where, line, "not a valid date from 01-01-1900 to 11-17-2065: " + t);
      return day;
    }
  }
  char* end = nullptr;
  double v = t.empty() ? 0 : std::strtod(t.c_str(), &end);
  if (t.empty() || *end != '\0') throw AssetError(where, line, "not a number or MM-DD-YYYY date: \"" + t + "\"");
  return v;
}

// Fills all 8 bytes with blanks, then copies the text over the front. Padded8 in the dump strips
// the blanks again.
void SetPadded(char (&dest)[8], const std::string& cp437, const std::string& where, int line, const char* what) {
  if (cp437.size() > 8) throw AssetError(where, line, std::string(what) + " has more than 8 characters");
  std::fill(std::begin(dest), std::end(dest), ' ');
  std::copy(cp437.begin(), cp437.end(), dest);
}

}  // namespace

// ---- Screens -------------------------------------------------------------------

Picture ParseScreenSource(const std::string& text, const std::string& where) {
  // Works in two passes. The directive loop only records settings, the blocks and the paint lines.
  // Then the cells are filled with blanks and the default attribute, then the text block, then the
  // attrs block, then each paint in file order. So a paint overrides the attrs block, and a later
  // paint overrides an earlier one. A repeated screen, method, default or color line overrides the
  // earlier one, and the default and the legend apply wherever they appear in the file.
  Picture pic;
  std::vector<std::string> lines = SplitLines(text);
  bool have_name = false;
  int default_attr = 7;
  std::map<char32_t, int> legend;
  std::vector<std::pair<int, std::string>> text_block, attr_block;
  struct Paint {
    int line;
    std::vector<long> rect;
    std::string value;
  };
  std::vector<Paint> paints;

  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int ln = static_cast<int>(i) + 1;
    if (IsSkippable(lines[i])) continue;
    auto [kw, rest] = SplitDirective(lines[i]);
    if (kw == "screen") {
      pic.name = ParseName(rest, where, ln);
      have_name = true;
    } else if (kw == "rect") {
      // TakeBlock reads Height() lines at the moment the block starts, so the rectangle must
      // already be final. Without a rect line, the Picture defaults of rows 1 to 25 and columns 1
      // to 80 decide the height.
      if (!text_block.empty() || !attr_block.empty())
        throw AssetError(where, ln, "rect must come before text and attrs");
      std::vector<long> r = ParseInts(rest, 4, where, ln, 1, 255, "rect");
      // Columns stop at 80, while rows may go up to 255.
      if (r[0] > r[2] || r[1] > r[3] || r[3] > 80) {
        throw AssetError(where, ln, "rect is top left bottom right with top <= bottom, left <= right <= 80");
      }
      pic.top = static_cast<int>(r[0]);
      pic.left = static_cast<int>(r[1]);
      pic.bottom = static_cast<int>(r[2]);
      pic.right = static_cast<int>(r[3]);
    } else if (kw == "method") {
      pic.display_word = static_cast<int>(ParseInt(rest, where, ln, 0, 65535, "method"));
    } else if (kw == "default") {
      default_attr = ParseAttribute(rest, where, ln);
    } else if (kw == "color" || kw == "colour") {
      auto [key, attr] = ParseColourKey(rest, where, ln);
      legend[key] = attr;
    } else if (kw == "text") {
      if (!text_block.empty()) throw AssetError(where, ln, "a second text block");
      text_block = TakeBlock(lines, i, pic.Height(), where, "text");
    } else if (kw == "attrs") {
      if (!attr_block.empty()) throw AssetError(where, ln, "a second attrs block");
      attr_block = TakeBlock(lines, i, pic.Height(), where, "attrs");
    } else if (kw == "paint") {
      std::vector<std::string> words = Words(rest);
      if (words.size() < 5) throw AssetError(where, ln, "paint needs top left bottom right and an attribute");
      std::vector<long> r;
      for (int k = 0; k < 4; ++k) r.push_back(ParseInt(words[k], where, ln, 1, 255, "paint"));
      std::string value;
      // The attribute may be several words. They are rejoined with single blanks before
      // ParseAttribute or a key lookup sees them.
      for (std::size_t k = 4; k < words.size(); ++k) value += (k > 4 ? " " : "") + words[k];
      paints.push_back({ln, r, value});
    } else {
      throw AssetError(where, ln, "unknown keyword \"" + kw + "\"");
    }
  }
  if (!have_name) throw AssetError(where, 0, "no \"screen NAME\" line");
  if (text_block.empty()) throw AssetError(where, 0, "no text block");

  const int w = pic.Width();
  const std::size_t cells = static_cast<std::size_t>(w) * pic.Height();
  pic.chars.assign(cells, ' ');
  pic.attrs.assign(cells, static_cast<std::uint8_t>(default_attr));
  // text_block always holds exactly Height() lines. A shorter line leaves the rest of its row
  // blank.
  for (int r = 0; r < pic.Height(); ++r) {
    const auto& [ln, line] = text_block[r];
    std::vector<char32_t> cps = CodePoints(line, where, ln);
    if (static_cast<int>(cps.size()) > w) {
      throw AssetError(
          where, ln,
          "line has " + std::to_string(cps.size()) + " characters, the picture is " + std::to_string(w) + " wide");
    }
    for (std::size_t c = 0; c < cps.size(); ++c) pic.chars[r * w + c] = Cp437FromUnicode(cps[c], where, ln);
  }
  // The attrs block is optional. Blank and '.' leave a cell at the default, and a missing or short
  // line leaves the remaining cells alone.
  for (std::size_t r = 0; r < attr_block.size(); ++r) {
    const auto& [ln, line] = attr_block[r];
    std::vector<char32_t> cps = CodePoints(line, where, ln);
    if (static_cast<int>(cps.size()) > w) throw AssetError(where, ln, "attrs line is wider than the picture");
    for (std::size_t c = 0; c < cps.size(); ++c) {
      auto it = legend.find(cps[c]);
      if (it != legend.end()) {
        pic.attrs[r * w + c] = static_cast<std::uint8_t>(it->second);
      } else if (cps[c] != ' ' && cps[c] != '.') {
        std::string key;
        AppendUtf8(key, cps[c]);
        throw AssetError(where, ln, "colour key \"" + key + "\" is not defined by a color line");
      }
    }
  }
  for (const Paint& p : paints) {
    int attr;
    std::vector<char32_t> cps = CodePoints(p.value, where, p.line);
    // A single character that is a defined key wins over reading the value as an attribute.
    if (cps.size() == 1 && legend.count(cps[0])) {
      attr = legend[cps[0]];
    } else {
      attr = ParseAttribute(p.value, where, p.line);
    }
    // The paint rectangle is in screen coordinates and must lie inside rect. With top 5 and left
    // 10, the cell at row 6, column 12 is index 1 * w + 2.
    if (p.rect[0] < pic.top || p.rect[1] < pic.left || p.rect[2] > pic.bottom || p.rect[3] > pic.right ||
        p.rect[0] > p.rect[2] || p.rect[1] > p.rect[3]) {
      throw AssetError(where, p.line, "paint rectangle is not inside the picture");
    }
    for (long row = p.rect[0]; row <= p.rect[2]; ++row) {
      for (long col = p.rect[1]; col <= p.rect[3]; ++col) {
        pic.attrs[(row - pic.top) * w + (col - pic.left)] = static_cast<std::uint8_t>(attr);
      }
    }
  }
  return pic;
}

// ---- Forms -----------------------------------------------------------------------

FormSource ParseFormSource(const std::string& text, const std::string& where) {
  // The "form" line may appear anywhere, and a later one wins. Each "field" line opens a block
  // that reads its own lines up to "end" and shares the index i with the outer loop. Fields are
  // stored in file order, which is the tab order.
  FormSource form;
  std::vector<std::string> lines = SplitLines(text);
  bool have_name = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int ln = static_cast<int>(i) + 1;
    if (IsSkippable(lines[i])) continue;
    auto [kw, rest] = SplitDirective(lines[i]);
    if (kw == "form") {
      form.name = ParseName(rest, where, ln);
      have_name = true;
      continue;
    }
    if (kw != "field") throw AssetError(where, ln, "expected \"form NAME\" or \"field NAME\", found \"" + kw + "\"");

    const int field_line = ln;
    FormField field;
    FieldDescriptor& d = field.descriptor;
    // "-" means the field has no column name.
    if (rest != "-") {
      std::string name = ParseName(rest, where, ln, 10);
      d.SetColumnName(name);
    }
    std::set<std::string> seen;
    std::optional<long> length;
    std::string extra_text;
    int extra_line = 0;
    bool closed = false;
    // Pre-increments the shared index, so the outer loop continues after this field's "end".
    while (++i < lines.size()) {
      ln = static_cast<int>(i) + 1;
      if (IsSkippable(lines[i])) continue;
      auto [k, value] = SplitDirective(lines[i]);
      if (k == "end") {
        closed = true;
        break;
      }
      // Each keyword may appear once per field. An unknown keyword is rejected the first time it
      // appears.
      if (!seen.insert(k).second) throw AssetError(where, ln, "\"" + k + "\" given twice for this field");
      std::string raw = RestOfLine(lines[i]);
      if (k == "row") {
        d.row = static_cast<std::int16_t>(ParseInt(value, where, ln, 1, 50, "row"));
      } else if (k == "cols") {
        std::vector<long> c = ParseInts(value, 2, where, ln, 1, 80, "cols");
        if (c[0] > c[1]) throw AssetError(where, ln, "cols: the start column is after the end column");
        d.start_column = static_cast<std::int16_t>(c[0]);
        d.end_column = static_cast<std::int16_t>(c[1]);
      } else if (k == "type") {
        d.type_code = static_cast<std::int16_t>(ParseTypeName(value, where, ln));
      } else if (k == "length") {
        // Held as optional because DefaultLength needs the type and extra, which may appear after
        // "length" or not at all.
        length = ParseInt(value, where, ln, 0, 32767, "length");
      } else if (k == "decimals") {
        d.decimals = static_cast<std::int16_t>(ParseInt(value, where, ln, -32768, 32767, "decimals"));
      } else if (k == "min") {
        d.minimum = ParseBound(value, where, ln);
      } else if (k == "max") {
        d.maximum = ParseBound(value, where, ln);
      } else if (k == "choices") {
        SetPadded(d.choice_letters, Utf8ToCp437Checked(raw, where, ln), where, ln, "choices");
      } else if (k == "skip") {
        std::string v = Lower(value);
        if (v == "yes" || v == "1" || v == "true")
          d.skip_flag = 1;
        else if (v == "no" || v == "0" || v == "false")
          d.skip_flag = 0;
        else
          throw AssetError(where, ln, "skip is yes or no");
      } else if (k == "extra") {
        // Only kept here, because whether the text is a number, a key name or a type name depends
        // on the type, which may come later.
        extra_text = value;
        extra_line = ln;
      } else if (k == "currency") {
        SetPadded(d.currency_text, Utf8ToCp437Checked(raw, where, ln), where, ln, "currency");
      } else if (k == "help" || k == "formula") {
        std::string cp = Utf8ToCp437Checked(raw, where, ln);
        if (cp.size() > 194) throw AssetError(where, ln, k + " is longer than 194 characters");
        (k == "help" ? field.help : field.formula) = cp;
      } else {
        throw AssetError(where, ln, "unknown field keyword \"" + k + "\"");
      }
    }
    if (!closed) throw AssetError(where, field_line, "field without \"end\"");
    for (const char* required : {"row", "cols", "type"}) {
      if (!seen.count(required)) throw AssetError(where, field_line, std::string("field has no \"") + required + "\"");
    }
    // strtol must consume the whole text for a number. Failing that, a key name is accepted only
    // for type 24. Anything else must be a type name, and ParseTypeName reports the error if it is
    // not.
    if (!extra_text.empty()) {
      char* end = nullptr;
      long v = std::strtol(extra_text.c_str(), &end, 10);
      if (*end == '\0') {
        if (v < -32768 || v > 32767) throw AssetError(where, extra_line, "extra is out of range");
        d.extra_code = static_cast<std::int16_t>(v);
      } else if (int key = ParseKeyName(extra_text); key != 0 && d.type_code == 24) {
        d.extra_code = static_cast<std::int16_t>(key);
      } else {
        d.extra_code = static_cast<std::int16_t>(ParseTypeName(extra_text, where, extra_line));
      }
    }
    if (d.type_code == 11 && d.extra_code == 0) {
      throw AssetError(where, field_line, "a calc field needs \"extra <type>\"");
    }
    // An explicit length wins. Otherwise DefaultLength works it out from the type, the extra code
    // and the columns' display width.
    d.length = static_cast<std::int16_t>(length ? *length : DefaultLength(d.type_code, d.extra_code, d.DisplayWidth()));
    form.fields.push_back(std::move(field));
  }
  if (!have_name) throw AssetError(where, 0, "no \"form NAME\" line");
  return form;
}

// ---- Help pages --------------------------------------------------------------

HelpPage ParseHelpSource(const std::string& text, const std::string& where) {
  // Builds a grid of cells from the marked-up text block, then stores it with EncodeHelpText.
  // Links come both from "link" lines and from [[text|page]] markup, and all of them land in
  // page.links and are checked together at the end. The linkattr key is resolved only after the
  // whole file is read, so its color line may come later.
  HelpPage page;
  std::vector<std::string> lines = SplitLines(text);
  bool have_number = false, have_size = false;
  int default_attr = 7;
  std::optional<char32_t> link_key;
  std::map<char32_t, int> legend;
  std::vector<std::pair<int, std::string>> block;
  int link_key_line = 0;

  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int ln = static_cast<int>(i) + 1;
    if (IsSkippable(lines[i])) continue;
    auto [kw, rest] = SplitDirective(lines[i]);
    if (kw == "page") {
      page.number = static_cast<int>(ParseInt(rest, where, ln, 1, 255, "page"));
      have_number = true;
    } else if (kw == "size") {
      if (!block.empty()) throw AssetError(where, ln, "size must come before text");
      // Width 1 to 80 and height 1 to 25, with the tighter height limit checked separately.
      std::vector<long> s = ParseInts(rest, 2, where, ln, 1, 80, "size");
      if (s[1] > 25) throw AssetError(where, ln, "a page has at most 25 rows");
      page.width = static_cast<int>(s[0]);
      page.height = static_cast<int>(s[1]);
      have_size = true;
    } else if (kw == "default") {
      default_attr = ParseAttribute(rest, where, ln);
    } else if (kw == "color" || kw == "colour") {
      auto [key, attr] = ParseColourKey(rest, where, ln);
      legend[key] = attr;
    } else if (kw == "linkattr") {
      std::vector<char32_t> cps = CodePoints(Trim(rest), where, ln);
      if (cps.size() != 1) throw AssetError(where, ln, "linkattr takes one colour key");
      link_key = cps[0];
      link_key_line = ln;
    } else if (kw == "link") {
      // Link line values are only range-checked here. The fit to the page is checked after the
      // text is known.
      std::vector<long> v = ParseInts(rest, 4, where, ln, 0, 255, "link");
      page.links.push_back(
          {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])});
    } else if (kw == "text") {
      if (!have_size) throw AssetError(where, ln, "size must come before text");
      if (!block.empty()) throw AssetError(where, ln, "a second text block");
      block = TakeBlock(lines, i, page.height, where, "text");
    } else {
      throw AssetError(where, ln, "unknown keyword \"" + kw + "\"");
    }
  }
  if (!have_number) throw AssetError(where, 0, "no \"page N\" line");
  if (!have_size) throw AssetError(where, 0, "no \"size W H\" line");
  if (block.empty()) throw AssetError(where, 0, "no text block");
  int link_attr = -1;
  if (link_key) {
    auto it = legend.find(*link_key);
    if (it == legend.end()) throw AssetError(where, link_key_line, "linkattr names an undefined colour key");
    link_attr = it->second;
  }

  const int w = page.width;
  std::vector<HelpCell> cells(static_cast<std::size_t>(w) * page.height);
  // The attribute carries over from one line to the next. It starts at the default attribute and
  // changes only with {K} or {}.
  int attr = default_attr;
  for (int r = 0; r < page.height; ++r) {
    const int ln = block[r].first;
    const std::string& line = block[r].second;
    std::vector<char32_t> cps = CodePoints(line, where, ln);
    int col = 0;
    int link_start = -1, attr_before_link = attr;
    // Writes the character in the current attribute at the next column. Writing past the width is
    // an error.
    const auto put = [&](char32_t ch) {
      if (col >= w) throw AssetError(where, ln, "line is wider than the page (" + std::to_string(w) + ")");
      cells[r * w + col] = HelpCell{Cp437FromUnicode(ch, where, ln), static_cast<std::uint8_t>(attr)};
      ++col;
    };
    for (std::size_t k = 0; k < cps.size(); ++k) {
      char32_t c = cps[k];
      if (c == '\\') {
        if (k + 1 >= cps.size()) throw AssetError(where, ln, "\\ at the end of a line");
        put(cps[++k]);
      } else if (c == '{') {
        std::size_t close = k + 1;
        while (close < cps.size() && cps[close] != '}') ++close;
        if (close >= cps.size()) throw AssetError(where, ln, "{ without }");
        // "{}" goes back to the default attribute and "{A}" switches to key A's attribute.
        // Anything else between the braces is an error.
        if (close == k + 1) {
          attr = default_attr;
        } else if (close == k + 2 && legend.count(cps[k + 1])) {
          attr = legend[cps[k + 1]];
        } else {
          throw AssetError(where, ln, "{X} needs one defined colour key");
        }
        k = close;
      } else if (c == '[' && k + 1 < cps.size() && cps[k + 1] == '[') {
        if (link_start >= 0) throw AssetError(where, ln, "a link inside a link");
        link_start = col;
        attr_before_link = attr;
        if (link_attr >= 0) attr = link_attr;
        ++k;
      } else if (c == '|' && link_start >= 0) {
        std::size_t close = k + 1;
        std::string digits;
        while (close < cps.size() && cps[close] >= '0' && cps[close] <= '9')
          digits.push_back(static_cast<char>(cps[close++]));
        if (digits.empty() || close + 1 >= cps.size() || cps[close] != ']' || cps[close + 1] != ']') {
          throw AssetError(where, ln, "a link ends with |page]]");
        }
        if (col == link_start) throw AssetError(where, ln, "a link needs visible text");
        int target = static_cast<int>(ParseInt(digits, where, ln, 1, 255, "link target"));
        page.links.push_back({r, link_start, col - 1, target});
        if (link_attr >= 0) attr = attr_before_link;
        link_start = -1;
        k = close + 1;
      } else {
        put(c);
      }
    }
    if (link_start >= 0) throw AssetError(where, ln, "[[ without |page]] on the same line");
    // The rest of the row is padded with blanks in the attribute in force at the line's end.
    for (; col < w; ++col) cells[r * w + col] = HelpCell{' ', static_cast<std::uint8_t>(attr)};
  }
  for (const HelpLink& l : page.links) {
    // Covers both kinds of link. The error names no line because link lines do not keep their line
    // numbers.
    if (l.row >= page.height || l.first > l.last || l.last >= w || l.target < 1) {
      throw AssetError(where, 0, "a link lies outside the page or has no target");
    }
  }
  page.text = EncodeHelpText(cells);
  return page;
}

// ---- The assets folder ----------------------------------------------------------

namespace {

std::string ReadText(const std::filesystem::path& path) {
  // Opened in binary so the bytes arrive unchanged. SplitLines deals with any CR characters.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AssetError(path.string(), 0, "cannot read");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::filesystem::path> SourcesIn(const std::filesystem::path& dir, const std::string& ext) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // A missing folder gives an empty list rather than an error.
  if (!std::filesystem::is_directory(dir, ec)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // The extension is compared in lower case, so "MAIN.SCR" counts as a .scr file. Sorting makes
    // the reading order, and so which file reports a duplicate, the same on every run.
    if (entry.is_regular_file() && Lower(entry.path().extension().string()) == ext) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A 3-row page exactly as wide as the message, every cell attribute 0x70, with the message on the
// middle row. Index page.width + c is row 1, column c.
HelpPage NoHelpPage(int number) {
  const std::string message = " No help is available here. ";
  HelpPage page;
  page.number = number;
  page.width = static_cast<int>(message.size());
  page.height = 3;
  std::vector<HelpCell> cells(page.width * page.height, HelpCell{' ', 0x70});
  for (std::size_t c = 0; c < message.size(); ++c) cells[page.width + c].ch = static_cast<std::uint8_t>(message[c]);
  page.text = EncodeHelpText(cells);
  return page;
}

}  // namespace

Assets ReadAssetsDirectory(const std::string& dir) {
  Assets assets;
  const std::filesystem::path root(dir);
  // The set is cleared between screens and forms, so a screen and a form may share a name.
  std::set<std::string> names;
  for (const auto& path : SourcesIn(root / "screens", ".scr")) {
    Picture p = ParseScreenSource(ReadText(path), path.string());
    if (!names.insert(p.name).second) throw AssetError(path.string(), 0, "screen " + p.name + " is defined twice");
    assets.screens.push_back(std::move(p));
  }
  names.clear();
  for (const auto& path : SourcesIn(root / "forms", ".frm")) {
    FormSource f = ParseFormSource(ReadText(path), path.string());
    if (!names.insert(f.name).second) throw AssetError(path.string(), 0, "form " + f.name + " is defined twice");
    assets.forms.push_back(std::move(f));
  }
  // Ordered by number, so the pages come out in page order whatever order the files were read in.
  std::map<int, HelpPage> pages;
  for (const auto& path : SourcesIn(root / "help", ".hlp")) {
    HelpPage p = ParseHelpSource(ReadText(path), path.string());
    if (pages.count(p.number))
      throw AssetError(path.string(), 0, "page " + std::to_string(p.number) + " is defined twice");
    pages[p.number] = std::move(p);
  }
  const int highest = pages.empty() ? 0 : pages.rbegin()->first;
  // Fills gaps so that assets.help[n - 1] is page n. Pages 1 and 3 alone give a generated page 2.
  for (int n = 1; n <= highest; ++n) {
    auto it = pages.find(n);
    assets.help.push_back(it != pages.end() ? it->second : NoHelpPage(n));
  }
  for (const HelpPage& p : assets.help) {
    for (const HelpLink& l : p.links) {
      // The parser already rejects targets below 1, and every page from 1 to highest now exists.
      // So any target that passes this check names a real page.
      if (l.target > highest) {
        throw AssetError("help page " + std::to_string(p.number), 0,
                         "links to page " + std::to_string(l.target) + ", which does not exist");
      }
    }
  }
  return assets;
}

}  // namespace kelvo::assets
