// Printing built support files back in the readable source form.
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "asset_model.h"
#include "core/calendar.h"
#include "core/cp437.h"

namespace kelvo::assets {
namespace {

// Keys handed out to the attributes of a dumped picture or page, in order
// of first use.
constexpr std::string_view kKeys = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!$%&*+,-/:;<=>?@^_~";

// Gives each distinct attribute a one-character key from kKeys in order of first use. The map
// finds an attribute's key and the vector keeps first-use order, so Lines can list the keys in the
// order they were handed out. DumpScreen and DumpHelpPage each build a fresh Legend, so keys start
// again at "A" for every picture or page.
class Legend {
 public:
  // The key of an attribute, or 0 when the keys have run out.
  char KeyOf(int attr) {
    // A repeated attribute gets the same key back. For example, attributes 0x1F, 0x07, 0x1F get A,
    // B, A.
    auto it = keys_.find(attr);
    if (it != keys_.end()) return it->second;
    // Once every key is used, a new attribute is neither stored nor listed, so Lines never names
    // it.
    if (order_.size() >= kKeys.size()) return 0;
    char key = kKeys[order_.size()];
    keys_[attr] = key;
    order_.push_back(attr);
    return key;
  }
  // One "color K = name" line per keyed attribute, in first-use order. The parser's color lines
  // read these back.
  std::string Lines() const {
    std::string out;
    for (int attr : order_) {
      out += "color " + std::string(1, keys_.at(attr)) + " = " + AttributeName(attr) + "\n";
    }
    return out;
  }

 private:
  std::map<int, char> keys_;
  std::vector<int> order_;
};

// One CP437 byte as the UTF-8 text of its Unicode character.
std::string Utf8Of(std::uint8_t ch) {
  std::string out;
  AppendUtf8(out, Cp437ToUnicode(ch));
  return out;
}

// Whole values below 1e15 in size print with no fraction, so 12.0 becomes "12". Any other value
// prints with 17 significant digits, enough for strtod in ParseBound to read back the same double.
std::string Number(double v) {
  char buf[40];
  if (v == std::floor(v) && std::fabs(v) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
  } else {
    std::snprintf(buf, sizeof buf, "%.17g", v);
  }
  return buf;
}

// The 8-byte fields are padded with blanks or NULs. Trailing ones are dropped, so a field holding
// only padding becomes empty and DumpForm leaves its line out.
std::string Padded8(const char (&text)[8]) {
  std::string s(text, 8);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// For type 11, which the parser calls a calc field, the type that decides the output is in
// extra_code. Only codes 6 and 19 are printed as dates.
bool IsDateType(const FieldDescriptor& d) {
  int t = d.type_code == 11 ? d.extra_code : d.type_code;
  return t == 6 || t == 19;
}

}  // namespace

std::string DumpScreen(const Picture& p) {
  std::ostringstream out;
  out << "screen " << p.name << "\n";
  out << "rect " << p.top << " " << p.left << " " << p.bottom << " " << p.right << "\n";
  out << "method " << p.display_word << "\n";
  // The legend must be printed before the text, but it is only complete after every attribute has
  // been seen. So the first pass builds the attrs block into a string and prints it later.
  Legend legend;
  std::string attrs;
  bool all_keyed = true;
  for (int r = 0; r < p.Height(); ++r) {
    for (int c = 0; c < p.Width(); ++c) {
      char key = legend.KeyOf(p.attrs[r * p.Width() + c]);
      // A single unkeyed cell switches the whole picture to paint lines, and the '?' placeholders
      // are never written.
      all_keyed = all_keyed && key != 0;
      attrs.push_back(key ? key : '?');
    }
    attrs.push_back('\n');
  }
  out << legend.Lines();
  out << "text\n";
  for (int r = 0; r < p.Height(); ++r) {
    for (int c = 0; c < p.Width(); ++c) out << Utf8Of(p.chars[r * p.Width() + c]);
    out << "\n";
  }
  if (all_keyed) {
    out << "attrs\n" << attrs;
  } else {
    // More colours than keys: one paint line per cell.
    for (int r = 0; r < p.Height(); ++r) {
      for (int c = 0; c < p.Width(); ++c) {
        char buf[64];
        // Each cell becomes a 1x1 paint rectangle in screen coordinates. For example, top 5 and r
        // 0 give row 5, which ParseScreenSource turns back into row index 0 by subtracting top.
        std::snprintf(buf, sizeof buf, "paint %d %d %d %d %02X\n", p.top + r, p.left + c, p.top + r, p.left + c,
                      p.attrs[r * p.Width() + c]);
        out << buf;
      }
    }
  }
  return out.str();
}

std::string DumpForm(const FormSource& f) {
  std::ostringstream out;
  out << "form " << f.name << "\n";
  for (const FormField& field : f.fields) {
    const FieldDescriptor& d = field.descriptor;
    std::string column = d.ColumnName();
    // A field without a column name is written as "-", which ParseFormSource reads as no name.
    out << "\nfield " << (column.empty() ? "-" : column) << "\n";
    out << "  row " << d.row << "\n";
    out << "  cols " << d.start_column << " " << d.end_column << "\n";
    out << "  type " << TypeName(d.type_code) << "\n";
    // Length is always written, so reading the dump back never falls back to DefaultLength.
    out << "  length " << d.length << "\n";
    if (d.decimals != 0) out << "  decimals " << d.decimals << "\n";
    // Whole values in this range on a date-typed field are printed as MM-DD-YYYY text through
    // DayToText. ParseBound recognises that shape and turns it back into the same day number.
    // Every other value goes through Number.
    const auto bound = [&](double v) {
      if (IsDateType(d) && v == std::floor(v) && v >= -29219 && v <= 31368) return DayToText(static_cast<int>(v));
      return Number(v);
    };
    if (d.minimum != 0) out << "  min " << bound(d.minimum) << "\n";
    if (d.maximum != 0) out << "  max " << bound(d.maximum) << "\n";
    if (!Padded8(d.choice_letters).empty()) out << "  choices " << Cp437ToUtf8Text(Padded8(d.choice_letters)) << "\n";
    if (d.skip_flag != 0) out << "  skip yes\n";
    if (d.extra_code != 0) out << "  extra " << d.extra_code << "\n";
    if (!Padded8(d.currency_text).empty()) out << "  currency " << Cp437ToUtf8Text(Padded8(d.currency_text)) << "\n";
    if (!field.help.empty()) out << "  help " << Cp437ToUtf8Text(field.help) << "\n";
    if (!field.formula.empty()) out << "  formula " << Cp437ToUtf8Text(field.formula) << "\n";
    out << "end\n";
  }
  return out.str();
}

// Decodes the page only for the attribute it ends in. A caller can pass that on as the next page's
// start_attr.
int HelpPageEndAttr(const HelpPage& page, int start_attr) {
  int attr = start_attr;
  DecodeHelpText(page.text, page.width, page.height, attr);
  return attr;
}

std::string DumpHelpPage(const HelpPage& page, int start_attr) {
  int attr = start_attr;
  std::vector<HelpCell> cells = DecodeHelpText(page.text, page.width, page.height, attr);
  const int w = page.width;
  Legend legend;
  // Links that can be written as markup: inside the page, one per cell.
  std::vector<const HelpLink*> at_cell(cells.size(), nullptr);
  std::vector<const HelpLink*> as_lines;
  for (const HelpLink& l : page.links) {
    bool fits = l.row < page.height && l.first <= l.last && l.last < w && l.target >= 1;
    for (int c = l.first; fits && c <= l.last; ++c) fits = at_cell[l.row * w + c] == nullptr;
    if (!fits) {
      as_lines.push_back(&l);
      continue;
    }
    for (int c = l.first; c <= l.last; ++c) at_cell[l.row * w + c] = &l;
  }
  // The first cell's attribute is printed as "default". current starts there, so the first cells
  // need no {K} marker.
  const int first_attr = cells.empty() ? start_attr : cells[0].attr;
  std::ostringstream body;
  int current = first_attr;
  for (int r = 0; r < page.height; ++r) {
    std::string line;
    for (int c = 0; c < w; ++c) {
      const HelpCell& cell = cells[r * w + c];
      const HelpLink* link = at_cell[r * w + c];
      // "[[" goes before the cell's attribute marker and character, and "|target]]" goes after the
      // link's last cell. A link spanning 0..4 with target 4 is therefore written "[[Index|4]]".
      if (link && link->first == c) line += "[[";
      if (cell.attr != current) {
        char key = legend.KeyOf(cell.attr);
        // When KeyOf returns 0, no marker is written at all.
        line += key ? "{" + std::string(1, key) + "}" : "";
        current = cell.attr;
      }
      std::uint8_t ch = cell.ch;
      // These characters are markup to ParseHelpSource, so they are escaped with a backslash. The
      // parser takes whatever follows a backslash as a plain character.
      if (ch == '\\' || ch == '{' || ch == '[' || ch == '|' || ch == ']') line += "\\";
      line += Utf8Of(ch);
      if (link && link->last == c) line += "|" + std::to_string(link->target) + "]]";
    }
    body << line << "\n";
  }
  std::ostringstream out;
  out << "page " << page.number << "\n";
  out << "size " << page.width << " " << page.height << "\n";
  out << "default " << AttributeName(first_attr) << "\n";
  out << legend.Lines();
  for (const HelpLink* l : as_lines) {
    out << "link " << l->row << " " << l->first << " " << l->last << " " << l->target << "\n";
  }
  out << "text\n" << body.str();
  return out.str();
}

}  // namespace kelvo::assets
