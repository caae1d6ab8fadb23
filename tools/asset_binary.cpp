// Writing the three support files from the compiled sources, and reading
// them back for the dump.
#include <algorithm>
#include <cstring>

#include "asset_model.h"
#include "core/support_file_layout.h"

namespace kelvo::assets {
namespace {

// Appends the low 16 bits of value as two bytes, low byte first, and drops any higher bits; 0x1234
// becomes 0x34 then 0x12.
void PutWord(std::string& out, int value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Appends four bytes, least significant first; the cast to unsigned keeps the two's-complement
// bits of a negative value, so -1 becomes four 0xFF bytes.
void PutInt32(std::string& out, std::int32_t value) {
  auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Overwrites two bytes in place in the same low-first order, so out must already hold at least at
// + 2 bytes.
void SetWord(std::string& out, std::size_t at, int value) {
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Reads an unsigned little-endian 16-bit value (0..65535) without any bounds check, so each reader
// calls Need first.
int Word(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

std::int32_t Int32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  // Starts from the most significant byte at at + 3 and shifts down, so the bytes 01 00 00 00 give
  // 1.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return static_cast<std::int32_t>(v);
}

void Need(const std::string& bytes, std::size_t end, const char* what) {
  // Every reader calls this before it indexes, so a short file raises AssetError naming `what`
  // instead of reading past the end.
  if (end > bytes.size()) throw AssetError(what, 0, "the file ends before its data (damaged file)");
}

using namespace support_layout;
constexpr std::size_t kQslWordBase = kScreenWordBase;
constexpr std::size_t kEntryWords = kScreenEntryWords;
constexpr std::size_t kFormEntry = kFormEntrySize;
constexpr std::size_t kDescriptor = kFormDescriptorSize;
constexpr std::size_t kHelpIndex = kHelpIndexStart;
constexpr std::size_t kHelpEntry = kHelpIndexEntrySize;

}  // namespace

// ---- Screen library -----------------------------------------------------------

std::string BuildScreenLibrary(const std::vector<Picture>& screens) {
  const std::size_t n = screens.size();
  // sizeof minus one leaves out the header array's terminating NUL.
  std::string out(kScreenHeader, sizeof kScreenHeader - 1);
  // Word 0 past the header is the picture count and word 1 is the mark; ReadScreenLibrary reads
  // both back from kQslWordBase and rejects a file without the mark.
  PutWord(out, static_cast<int>(n));
  PutWord(out, kScreenMark);
  for (int w = 2; w <= 6; ++w) PutWord(out, 0);
  // Directory entries at words 7k .. 7k+6, pictures after the directory.
  out.resize(kQslWordBase + 2 * kEntryWords * (n + 1), '\0');
  // Word offset (from kQslWordBase) of the next picture's data; it starts just past the n + 1
  // directory entries, because entry 0 is taken by the header words.
  std::size_t next_word = kEntryWords * (n + 1);
  for (std::size_t k = 1; k <= n; ++k) {
    const Picture& p = screens[k - 1];
    // Four rectangle bytes plus one character/attribute pair per cell, so a picture of 80 cells is
    // 164 bytes long.
    const std::size_t length = 4 + 2 * p.chars.size();
    // Both values are stored in 16-bit directory words, so neither may go past 0xFFFF.
    if (next_word > 0xFFFF || length > 0xFFFF) throw AssetError("KELVO.QSL", 0, "too many pictures for one library");
    const std::size_t entry = kQslWordBase + 2 * kEntryWords * k;
    SetWord(out, entry, static_cast<int>(next_word));
    SetWord(out, entry + 2, static_cast<int>(length));
    SetWord(out, entry + 4, p.display_word);
    // The name field is 8 bytes: longer names are cut and shorter ones keep the zero fill that the
    // reader stops at.
    std::memcpy(&out[entry + 6], p.name.data(), std::min<std::size_t>(p.name.size(), 8));
    std::string data;
    data.push_back(static_cast<char>(p.top));
    data.push_back(static_cast<char>(p.left));
    data.push_back(static_cast<char>(p.bottom));
    data.push_back(static_cast<char>(p.right));
    for (std::size_t c = 0; c < p.chars.size(); ++c) {
      data.push_back(static_cast<char>(p.chars[c]));
      // attrs is read at the same index as chars, so each picture needs at least as many
      // attributes as characters.
      data.push_back(static_cast<char>(p.attrs[c]));
    }
    // Brings out to the byte offset that next_word names, zero-filling only if out is shorter, so
    // data always lands where the directory points.
    out.resize(kQslWordBase + 2 * next_word, '\0');
    out += data;
    // Advances by the data size in words, rounded up.
    next_word += (data.size() + 1) / 2;
  }
  return out;
}

std::vector<Picture> ReadScreenLibrary(const std::string& bytes) {
  // Covers the count word and the mark word before either is read.
  Need(bytes, kQslWordBase + 4, "KELVO.QSL");
  const int n = Word(bytes, kQslWordBase);
  if (Word(bytes, kQslWordBase + 2) != kScreenMark)
    throw AssetError("KELVO.QSL", 0, "word 1 is not 26: not a screen library");
  std::vector<Picture> screens;
  for (int k = 1; k <= n; ++k) {
    const std::size_t entry = kQslWordBase + 2 * kEntryWords * static_cast<std::size_t>(k);
    // 14 bytes per entry: data offset word, length word, display word and the 8-byte name.
    Need(bytes, entry + 14, "KELVO.QSL directory");
    Picture p;
    // Directory offsets count words from kQslWordBase, so they are doubled to get a byte position.
    const std::size_t data = kQslWordBase + 2 * static_cast<std::size_t>(Word(bytes, entry));
    const std::size_t length = static_cast<std::size_t>(Word(bytes, entry + 2));
    p.display_word = Word(bytes, entry + 4);
    std::string name = bytes.substr(entry + 6, 8);
    // A full 8-character name has no NUL, so find gives npos and substr keeps all 8 bytes.
    p.name = name.substr(0, name.find('\0'));
    // Demands at least the 4 rectangle bytes even when the stored length is smaller, since they
    // are read before length is checked.
    Need(bytes, data + std::max<std::size_t>(length, 4), ("KELVO.QSL picture " + p.name).c_str());
    p.top = static_cast<std::uint8_t>(bytes[data]);
    p.left = static_cast<std::uint8_t>(bytes[data + 1]);
    p.bottom = static_cast<std::uint8_t>(bytes[data + 2]);
    p.right = static_cast<std::uint8_t>(bytes[data + 3]);
    // A stored length longer than the cell data is accepted and the excess bytes are ignored; a
    // shorter one, or an inverted rectangle, is rejected.
    if (p.top > p.bottom || p.left > p.right || length < 4 + 2 * static_cast<std::size_t>(p.Width()) * p.Height()) {
      throw AssetError("KELVO.QSL picture " + p.name, 0, "rectangle and data length do not agree");
    }
    for (std::size_t c = 0; c < static_cast<std::size_t>(p.Width()) * p.Height(); ++c) {
      p.chars.push_back(static_cast<std::uint8_t>(bytes[data + 4 + 2 * c]));
      p.attrs.push_back(static_cast<std::uint8_t>(bytes[data + 5 + 2 * c]));
    }
    screens.push_back(std::move(p));
  }
  return screens;
}

// ---- Form library ----------------------------------------------------------------

std::string BuildFormLibrary(const std::vector<FormSource>& forms) {
  // Every block is built before any of them is written, because each directory position depends on
  // the sizes of the blocks before it.
  std::vector<std::string> blocks;
  for (const FormSource& f : forms) {
    // The first kDescriptor bytes are a header slot that holds only the field count in its first
    // word; the rest stays zero.
    std::string block(kDescriptor, '\0');
    SetWord(block, 0, static_cast<int>(f.fields.size()));
    for (const FormField& field : f.fields) {
      FieldDescriptor d = field.descriptor;
      // The position is zeroed and the struct's bytes are then copied raw; ReadFormLibrary steps
      // through them by kDescriptor, so sizeof d must equal that size.
      d.position = 0;
      block.append(reinterpret_cast<const char*>(&d), sizeof d);
    }
    // A text section is a tag byte followed by one CRLF-ended line per field in field order; help
    // and formula text must not contain CRLF, since the reader splits on it.
    block.push_back(kFieldHelpTag);
    for (const FormField& field : f.fields) block += field.help + "\r\n";
    block.push_back(kFormulaTag);
    for (const FormField& field : f.fields) block += field.formula + "\r\n";
    blocks.push_back(std::move(block));
  }
  std::string out;
  // Positions are 1-based byte offsets, and the first block follows the directory; if kFormEntry
  // is the 12 bytes written per entry (8 name bytes plus 4 position bytes), two forms put the
  // first block at 25.
  std::int64_t position = static_cast<std::int64_t>(kFormEntry * forms.size()) + 1;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    std::string name = forms[i].name;
    // Names are padded with spaces or cut to 8 bytes; the reader strips trailing spaces.
    name.resize(8, ' ');
    out += name;
    PutInt32(out, static_cast<std::int32_t>(position));
    position += static_cast<std::int64_t>(blocks[i].size());
  }
  for (const std::string& block : blocks) out += block;
  return out;
}

namespace {

// Splits one text section of n lines from `pos`; false when it runs short.
bool TakeSection(const std::string& data, std::size_t& pos, std::size_t n, std::vector<std::string>& lines) {
  // On failure, pos is left partway through the section.
  lines.clear();
  for (std::size_t i = 0; i < n; ++i) {
    if (pos >= data.size()) return false;
    std::size_t cr = data.find("\r\n", pos);
    if (cr == std::string::npos) return false;
    lines.push_back(data.substr(pos, cr - pos));
    pos = cr + 2;
  }
  return true;
}

}  // namespace

std::vector<FormSource> ReadFormLibrary(const std::string& bytes) {
  Need(bytes, kFormEntry, "KELVO.QFL");
  // No form count is stored, so it is taken from the first block's position; with 12-byte entries,
  // position 25 gives 25 / 12 = 2 forms.
  const std::int32_t first = Int32(bytes, 8);
  const std::int64_t count = first / static_cast<std::int64_t>(kFormEntry);
  if (count < 1 || static_cast<std::size_t>(first) > bytes.size() + 1) {
    throw AssetError("KELVO.QFL", 0, "the first directory entry's position is not inside the file");
  }
  std::vector<FormSource> forms;
  for (std::int64_t k = 0; k < count; ++k) {
    FormSource f;
    std::string name = bytes.substr(k * kFormEntry, 8);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    f.name = name;
    // Stored positions are 1-based; each block runs up to the next form's start, and the last one
    // runs to the end of the file.
    const std::int64_t start = Int32(bytes, k * kFormEntry + 8) - 1;
    const std::int64_t end =
        k + 1 < count ? Int32(bytes, (k + 1) * kFormEntry + 8) - 1 : static_cast<std::int64_t>(bytes.size());
    if (start < 0 || end < start || end > static_cast<std::int64_t>(bytes.size())) {
      throw AssetError("KELVO.QFL form " + f.name, 0, "positions outside the file");
    }
    const std::string data = bytes.substr(start, end - start);
    Need(data, 2, ("KELVO.QFL form " + f.name).c_str());
    // The count word is read as signed 16-bit, so values from 0x8000 up become negative and are
    // rejected.
    const int n = static_cast<std::int16_t>(Word(data, 0));
    if (n < 0) throw AssetError("KELVO.QFL form " + f.name, 0, "negative field count");
    // Needs the header slot plus n descriptors.
    Need(data, kDescriptor * static_cast<std::size_t>(n + 1), ("KELVO.QFL form " + f.name).c_str());
    f.fields.resize(n);
    for (int i = 0; i < n; ++i) std::memcpy(&f.fields[i].descriptor, &data[kDescriptor * (i + 1)], kDescriptor);
    std::size_t pos = kDescriptor * static_cast<std::size_t>(n + 1);
    std::vector<std::string> lines;
    // Sections repeat until the block ends; a tag equal to kFormulaTag fills the formulas, any
    // other tag fills the help lines, and a later section overwrites an earlier one of the same
    // kind.
    while (pos < data.size()) {
      const char tag = data[pos++];
      if (!TakeSection(data, pos, n, lines))
        throw AssetError("KELVO.QFL form " + f.name, 0, "a text section is cut short");
      for (int i = 0; i < n; ++i) (tag == kFormulaTag ? f.fields[i].formula : f.fields[i].help) = lines[i];
    }
    forms.push_back(std::move(f));
  }
  return forms;
}

// ---- Help file -------------------------------------------------------------------

std::string EncodeHelpText(const std::vector<HelpCell>& cells) {
  std::string out;
  // -1 matches no byte attribute, so an attribute marker is always written before the first cell.
  int attr = -1;
  for (std::size_t i = 0; i < cells.size();) {
    // An 0xFF byte followed by the attribute byte is emitted only when the attribute changes.
    if (cells[i].attr != attr) {
      attr = cells[i].attr;
      out.push_back(static_cast<char>(0xFF));
      out.push_back(static_cast<char>(attr));
    }
    std::size_t run = 1;
    while (i + run < cells.size() && cells[i + run] == cells[i] && run < 0xFFFF) ++run;
    const std::uint8_t ch = cells[i].ch;
    // The four-byte run form (0xFE, count word, character) is used for runs of 5 or more, and
    // always for the characters 0xFE and 0xFF, which as literals would be read as markers; six
    // 'A's become FE 06 00 41, while three stay as "AAA".
    if (run >= 5 || ch == 0xFE || ch == 0xFF) {
      out.push_back(static_cast<char>(0xFE));
      PutWord(out, static_cast<int>(run));
      out.push_back(static_cast<char>(ch));
      i += run;
    } else {
      out.push_back(static_cast<char>(ch));
      ++i;
    }
  }
  return out;
}

std::vector<HelpCell> DecodeHelpText(const std::string& text, int width, int height, int& attr) {
  // The grid starts as spaces in the incoming attribute; attr is passed by reference, so the
  // caller sees the last attribute set in the text.
  std::vector<HelpCell> cells(static_cast<std::size_t>(width) * height, HelpCell{' ', static_cast<std::uint8_t>(attr)});
  std::size_t at = 0;  // next cell; past the last row it stays on the bottom row
  const auto put = [&](std::uint8_t ch) {
    if (cells.empty()) return;
    std::size_t cell = at;
    // Output past the grid is written into the bottom row at column at % width; with an 80x25
    // grid, at = 2003 writes cell 24 * 80 + 3 = 1923.
    if (cell >= cells.size()) cell = (height - 1) * static_cast<std::size_t>(width) + (at % width);
    cells[cell] = HelpCell{ch, static_cast<std::uint8_t>(attr)};
    ++at;
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b == 0xFF) {
      // A marker cut off at the end of the text stops decoding, and the rest is ignored.
      if (i + 1 >= text.size()) break;
      attr = static_cast<std::uint8_t>(text[i + 1]);
      i += 2;
    } else if (b == 0xFE) {
      if (i + 3 >= text.size()) break;
      // A run count of zero puts nothing; the character byte is still skipped.
      const int n = Word(text, i + 1);
      for (int k = 0; k < n; ++k) put(static_cast<std::uint8_t>(text[i + 3]));
      i += 4;
    } else {
      put(b);
      ++i;
    }
  }
  return cells;
}

std::string BuildHelpFile(const std::vector<HelpPage>& pages) {
  // ReadHelpFile takes the page count from byte 3 and begins the page index at kHelpIndex.
  std::string out(kHelpHeader, sizeof kHelpHeader - 1);
  PutWord(out, static_cast<int>(pages.size()));
  out.push_back('\0');
  std::string data;
  for (const HelpPage& p : pages) {
    if (p.text.size() > 0xFFFF) throw AssetError("help page " + std::to_string(p.number), 0, "page text too long");
    // Each index entry holds the text length at bytes 0-1, width at 6, height at 7 and the link
    // block length at 8-9; the other bytes stay zero.
    std::string entry(kHelpEntry, '\0');
    SetWord(entry, 0, static_cast<int>(p.text.size()));
    entry[6] = static_cast<char>(p.width);
    entry[7] = static_cast<char>(p.height);
    // The link block is a count word plus 4 bytes per link, or absent when there are no links; 3
    // links take 14 bytes.
    const int link_bytes = p.links.empty() ? 0 : 2 + 4 * static_cast<int>(p.links.size());
    SetWord(entry, 8, link_bytes);
    out += entry;
    // Page data is stored back to back after the whole index, with no offsets, so the reader
    // locates each page by summing the earlier lengths.
    data += p.text;
    if (!p.links.empty()) {
      PutWord(data, static_cast<int>(p.links.size()));
      for (const HelpLink& l : p.links) {
        data.push_back(static_cast<char>(l.row));
        data.push_back(static_cast<char>(l.first));
        data.push_back(static_cast<char>(l.last));
        data.push_back(static_cast<char>(l.target));
      }
    }
  }
  return out + data;
}

std::vector<HelpPage> ReadHelpFile(const std::string& bytes) {
  Need(bytes, kHelpIndex, "KELVO.HLP");
  // The page count is the word at byte 3.
  const int n = Word(bytes, 3);
  Need(bytes, kHelpIndex + kHelpEntry * static_cast<std::size_t>(n), "KELVO.HLP page index");
  std::vector<HelpPage> pages;
  // The running data offset begins right after the index and advances by each page's text and link
  // lengths in order.
  std::size_t data = kHelpIndex + kHelpEntry * static_cast<std::size_t>(n);
  for (int p = 1; p <= n; ++p) {
    const std::size_t entry = kHelpIndex + kHelpEntry * static_cast<std::size_t>(p - 1);
    HelpPage page;
    // Page numbers are not stored; they follow file order, starting at 1.
    page.number = p;
    const std::size_t t = Word(bytes, entry);
    page.width = static_cast<std::uint8_t>(bytes[entry + 6]);
    page.height = static_cast<std::uint8_t>(bytes[entry + 7]);
    const std::size_t b = Word(bytes, entry + 8);
    const std::string where = "KELVO.HLP page " + std::to_string(p);
    Need(bytes, data + t + b, where.c_str());
    page.text = bytes.substr(data, t);
    if (b != 0) {
      if (b < 2) throw AssetError(where, 0, "link block shorter than its count");
      const std::size_t k = Word(bytes, data + t);
      // The link block must be exactly a count word plus 4 bytes per link.
      if (b != 2 + 4 * k) throw AssetError(where, 0, "link block length does not match its count");
      for (std::size_t i = 0; i < k; ++i) {
        const std::size_t l = data + t + 2 + 4 * i;
        page.links.push_back({static_cast<std::uint8_t>(bytes[l]), static_cast<std::uint8_t>(bytes[l + 1]),
                              static_cast<std::uint8_t>(bytes[l + 2]), static_cast<std::uint8_t>(bytes[l + 3])});
      }
    }
    data += t + b;
    pages.push_back(std::move(page));
  }
  return pages;
}

}  // namespace kelvo::assets
