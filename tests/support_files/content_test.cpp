// The authored contents of the built support files: every form the program
// asks for loads with the columns its table needs, the copies of a party or a
// refrigerant type have the same width wherever they are held, every screen
// carries the frame and the label positions the modules paint over, and the
// help file holds every page the program shows.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "formdata/field_descriptor.h"
#include "formdata/form_library.h"
#include "platform/headless_console.h"
#include "screen/screen_library.h"
#include "screen/video.h"
#include "support/headless_fixture.h"

namespace kelvo {
namespace {

// A table column as record transfer derives it from a form field.
struct Column {
  std::string name;
  char type;
  int width;
  int decimals = 0;
  bool operator==(const Column&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Column& c) {
  return os << c.name << ' ' << c.type << ' ' << c.width << '.' << c.decimals;
}

int EffectiveType(const FieldDescriptor& f) { return f.type_code == 11 ? f.extra_code : f.type_code; }

Column ColumnOf(const FieldDescriptor& f) {
  const int type = EffectiveType(f);
  switch (type) {
    case 3:
    case 4:
    case 5:
    case 10:
    case 18:
      return {f.ColumnName(), 'N', f.DisplayWidth(), f.decimals < 0 ? 0 : f.decimals};
    case 6:
    case 19:
      return {f.ColumnName(), 'D', 8};
    case 17:
      return {f.ColumnName(), 'N', 10};
    case 14: {
      const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(f.choice_letters[0])));
      return {f.ColumnName(), std::string("TFYN").find(c) != std::string::npos ? 'L' : 'C', 1};
    }
    default:
      return {f.ColumnName(), 'C', f.length};
  }
}

Column C(const char* n, int w) { return {n, 'C', w}; }
Column N(const char* n, int w, int d = 0) { return {n, 'N', w, d}; }
Column D(const char* n) { return {n, 'D', 8}; }

struct TableForm {
  int table;
  const char* form;
  std::vector<Column> columns;
  std::vector<int> button_keys;  // the trailing form-only fields: push buttons
};

const std::vector<Column> kAddress = {C("ADDRESS1", 30), C("ADDRESS2", 30), C("CITY", 20), C("STATE", 2), C("ZIP", 9)};

std::vector<Column> Join(std::vector<std::vector<Column>> parts) {
  std::vector<Column> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const std::vector<Column> kVendorCopy = Join({{C("VENDOR", 30)}, kAddress, {C("PHONE", 10)}});
const std::vector<Column> kTransaction = Join({{C("INVOICE", 10), D("DATE"), C("TYPE", 30), N("AMOUNT", 10, 2)},
                                               kVendorCopy,
                                               {C("COMMENT1", 50), C("COMMENT2", 50), C("COMMENT3", 50)}});
constexpr int kHelp = -35, kEsc = 27, kPrinters = -25;

const std::vector<TableForm>& Catalogue() {
  static const std::vector<TableForm> forms = {
      {1,
       "KELVO",
       {C("TYPE", 30), C("CHEMNAME", 40), C("REFCLASS", 10), C("REFGROUP", 10), C("STORAGE1", 40), C("STORAGE2", 40),
        C("STORAGE3", 40), C("VENDOR", 30), C("VENDPHON", 10), N("LEVEL", 10, 2), C("COMMENT1", 50), C("COMMENT2", 50)},
       {kHelp, kEsc}},
      {2, "AQUISIT", kTransaction, {kHelp, kEsc}},
      {3, "DISPOSAL", kTransaction, {kHelp, kEsc}},
      {4,
       "USAGE",
       Join({{C("INVOICE", 10), D("DATE"), C("TECH", 30), C("CUSTOMER", 30)},
             kAddress,
             {C("PHONE", 10), C("TYPE", 30), N("RECLAIM", 8, 2), N("EXPENDED", 8, 2), N("NETQTY", 10, 2)}}),
       {kHelp, kEsc}},
      {5,
       "CUSTOMER",
       Join({{C("NAME", 30)},
             kAddress,
             {C("PHONE", 10), C("CONTACT", 30), C("NOTES", 40), C("CONTRACT", 15), C("EQUIP1", 50), C("EQUIP2", 50),
              C("EQUIP3", 50)}}),
       {kHelp, kEsc}},
      {6,
       "VENDOR",
       Join({{C("NAME", 30)},
             kAddress,
             {C("PHONE1", 10), C("EXT1", 5), C("PHONE2", 10), C("EXT2", 5), C("CONTACT1", 30), C("CONTACT2", 30),
              C("PRODUCT1", 50), C("PRODUCT2", 50)}}),
       {kHelp, kEsc}},
      {7,
       "CERTIFY",
       Join({{C("NAME", 30), C("CERTBY", 30), C("CERTTYPE", 10), C("SSN", 9)},
             kAddress,
             {C("PHONE", 10), C("COMMENT1", 50), C("COMMENT2", 50), C("COMMENT3", 50)}}),
       {kHelp, kEsc}},
      {8,
       "PHYSINVE",
       {D("DATE"), C("TYPE", 30), C("TECH", 30), N("INVAMT", 10, 2), N("ACTUAL", 10, 2), N("DIFF", 10, 2)},
       {kHelp, kEsc}},
      {9,
       "CONFIG",
       {C("COMPANY", 40), C("ADDRESS1", 40), C("ADDRESS2", 40), C("CITY", 20), C("STATE", 2), C("ZIP", 9),
        C("PRINTER", 30), C("PORT", 1), C("WIDTH", 3), C("PAGELEN", 3), C("DOSPATH", 40)},
       {kHelp, kEsc, kPrinters}},
      {10,
       "EQUIP",
       Join({{C("EQUIPID", 30), C("DESCRIPT", 30), C("MODEL", 20), D("PURCHDT"), C("SERIAL", 20), C("MANUFACT", 30)},
             kAddress,
             {C("PHONE", 10), D("CERTDATE"), C("LEVEL", 5), C("CERTBY", 30)}}),
       {kHelp, kEsc}},
      {11,
       "PRINTER",
       {C("NAME", 30), N("NORM1", 3), N("NORM2", 3), N("NORM3", 3), N("NORM4", 3), N("NORM5", 3), N("NORM6", 3),
        N("NORM7", 3), N("NORM8", 3), N("COND1", 3), N("COND2", 3), N("COND3", 3), N("COND4", 3), N("COND5", 3),
        N("COND6", 3), N("COND7", 3), N("COND8", 3)},
       {}},
      {0, "UTILITY1", {D("FROMDATE"), D("TODATE")}, {kHelp, kEsc}},
      {0, "UTILITY2", {D("FROMDATE"), D("TODATE")}, {kHelp, kEsc}},
  };
  return forms;
}

class SupportContentTest : public test::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    CopySupportFiles();
    ClearFormLocationCache();
  }
  Form Load(const char* name) {
    Form form;
    const int n = FormFieldCount("KELVO", name);
    form.fields.resize(n + 1);
    form.texts.resize(n + 1);
    EXPECT_EQ(LoadFormFields("KELVO", name, 0, form.fields, form.texts), form_status::kLoaded) << name;
    return form;
  }
  const FieldDescriptor& Field(const char* form, int number) {
    auto [it, inserted] = loaded_.try_emplace(form);
    if (inserted) it->second = Load(form);
    return it->second.fields.at(number);
  }
  std::map<std::string, Form> loaded_;
};

TEST_F(SupportContentTest, EveryFormHasItsTableColumnsThenItsButtons) {
  for (const TableForm& t : Catalogue()) {
    SCOPED_TRACE(t.form);
    const Form form = Load(t.form);
    const int n = form.FieldCount();
    ASSERT_EQ(n, static_cast<int>(t.columns.size() + t.button_keys.size()));
    for (int i = 1; i <= static_cast<int>(t.columns.size()); ++i) {
      EXPECT_EQ(ColumnOf(form.fields[i]), t.columns[i - 1]) << "field " << i;
    }
    for (std::size_t b = 0; b < t.button_keys.size(); ++b) {
      const FieldDescriptor& f = form.fields[t.columns.size() + 1 + b];
      EXPECT_EQ(f.type_code, 24);
      EXPECT_EQ(f.extra_code, t.button_keys[b]);
      EXPECT_EQ(f.row, 24);
      EXPECT_EQ(f.skip_flag, 0) << "a button must take clicks";
    }
  }
}

TEST_F(SupportContentTest, FieldsHaveTheStoredSizesAndBoundsOfTheirTypes) {
  for (const TableForm& t : Catalogue()) {
    const Form form = Load(t.form);
    for (int i = 1; i <= form.FieldCount(); ++i) {
      const FieldDescriptor& f = form.fields[i];
      SCOPED_TRACE(std::string(t.form) + " field " + std::to_string(i));
      EXPECT_GE(f.start_column, 1);
      EXPECT_LE(f.end_column, 80);
      EXPECT_GE(f.end_column, f.start_column);
      switch (EffectiveType(f)) {
        case 6:
          EXPECT_EQ(f.type_code == 11 ? 2 : f.length, 2);
          EXPECT_EQ(f.DisplayWidth(), 10);
          EXPECT_LE(f.minimum, -29219);
          EXPECT_GE(f.maximum, 31368);
          break;
        case 3:
          EXPECT_EQ(f.length, 2);
          EXPECT_LT(f.minimum, f.maximum);
          break;
        case 5:
        case 10:
          EXPECT_EQ(f.length, 8);
          EXPECT_LT(f.minimum, f.maximum);
          break;
        case 7:
          EXPECT_EQ(f.length, 10);
          EXPECT_EQ(f.DisplayWidth(), 14);
          break;
        case 8:
          EXPECT_EQ(f.length, 9);
          EXPECT_EQ(f.DisplayWidth(), 11);
          break;
        case 9:
          EXPECT_EQ(f.length, 9);
          EXPECT_EQ(f.DisplayWidth(), 10);
          break;
        case 1:
        case 2:
        case 16:
          EXPECT_EQ(f.length, f.DisplayWidth());
          break;
        case 24:
          break;
        default:
          ADD_FAILURE() << "unexpected type " << f.type_code;
      }
    }
  }
}

TEST_F(SupportContentTest, CopiedValuesHaveOneWidthWhereverTheyAreHeld) {
  struct Holder {
    const char* form;
    int field;
  };
  const std::vector<std::vector<Holder>> same = {
      // the refrigerant type
      {{"KELVO", 1}, {"AQUISIT", 3}, {"DISPOSAL", 3}, {"USAGE", 11}, {"PHYSINVE", 2}},
      // the vendor name
      {{"VENDOR", 1}, {"KELVO", 8}, {"AQUISIT", 5}, {"DISPOSAL", 5}, {"EQUIP", 15}},
      // the customer and the technician name
      {{"CUSTOMER", 1}, {"USAGE", 4}},
      {{"CERTIFY", 1}, {"USAGE", 3}, {"PHYSINVE", 3}},
      // the printer name
      {{"PRINTER", 1}, {"CONFIG", 7}},
      // the vendor telephone held by a refrigerant
      {{"VENDOR", 7}, {"KELVO", 9}},
      // the invoice number
      {{"AQUISIT", 1}, {"DISPOSAL", 1}, {"USAGE", 1}},
  };
  for (const auto& group : same) {
    const FieldDescriptor& first = Field(group[0].form, group[0].field);
    for (const Holder& h : group) {
      const FieldDescriptor& f = Field(h.form, h.field);
      EXPECT_EQ(f.type_code, first.type_code) << h.form << " " << h.field;
      EXPECT_EQ(f.length, first.length) << h.form << " " << h.field;
      EXPECT_EQ(f.DisplayWidth(), first.DisplayWidth()) << h.form << " " << h.field;
    }
  }
  EXPECT_EQ(Field("KELVO", 1).length, 30);
  // Party fields 1 to 7 are copied into the transactions' fields 5..11 and 4..10.
  for (int i = 1; i <= 7; ++i) {
    for (const char* form : {"AQUISIT", "DISPOSAL"}) {
      EXPECT_EQ(Field(form, i + 4).type_code, Field("VENDOR", i).type_code) << form << " " << i;
      EXPECT_EQ(Field(form, i + 4).length, Field("VENDOR", i).length) << form << " " << i;
    }
    EXPECT_EQ(Field("USAGE", i + 3).type_code, Field("CUSTOMER", i).type_code) << i;
    EXPECT_EQ(Field("USAGE", i + 3).length, Field("CUSTOMER", i).length) << i;
  }
}

TEST_F(SupportContentTest, NetQuantityAndDifferenceAreCalculatedAndSkipped) {
  struct Calc {
    const char* form;
    int field;
    int plus;
    int minus;
  };
  for (const Calc& c : {Calc{"USAGE", 14, 12, 13}, Calc{"PHYSINVE", 6, 5, 4}}) {
    SCOPED_TRACE(c.form);
    const Form form = Load(c.form);
    const FieldDescriptor& f = form.fields[c.field];
    EXPECT_EQ(f.type_code, 11);
    EXPECT_EQ(f.extra_code, 5);
    EXPECT_NE(f.skip_flag, 0);
    const std::string formula = form.texts[c.field][kFormula];
    const std::string plus = form.fields[c.plus].ColumnName();
    const std::string minus = form.fields[c.minus].ColumnName();
    if (formula.find(plus) != std::string::npos) {
      EXPECT_EQ(formula, plus + "-" + minus);  // not translated at load
    } else {
      // Translated: "F", the field number with a blank sign, padded to 23.
      auto ref = [](int n) {
        std::string r = "F " + std::to_string(n);
        r.resize(23, ' ');
        return r;
      };
      EXPECT_EQ(formula, ref(c.plus) + "-" + ref(c.minus));
    }
  }
}

TEST_F(SupportContentTest, EveryFormHasAFramedScreenWithItsButtonsAndLabels) {
  for (const TableForm& t : Catalogue()) {
    SCOPED_TRACE(t.form);
    int display = 0;
    ASSERT_EQ(ShowScreen("KELVO", t.form, paint_mode::kAsStored, display), screen_status::kPainted);
    FlushScreen();
    if (std::string(t.form) == "PRINTER") {
      EXPECT_EQ(console_.CharAt(10, 7), 205) << "mode label sits in the box's top line";
      continue;
    }
    EXPECT_EQ(console_.CharAt(1, 9), 179);
    EXPECT_EQ(console_.CharAt(2, 9), 207);
    EXPECT_EQ(console_.CharAt(2, 1), 213);
    EXPECT_EQ(console_.CharAt(23, 80), 190);
    EXPECT_EQ(console_.Text(1, 71, 10), std::string(10, ' '));
    const Form form = Load(t.form);
    for (int i = form.FieldCount() - static_cast<int>(t.button_keys.size()) + 1; i <= form.FieldCount(); ++i) {
      const FieldDescriptor& b = form.fields[i];
      EXPECT_EQ(console_.AttrAt(b.row, b.start_column), 143);
      const std::string face = console_.Text(b.row, b.start_column, b.DisplayWidth());
      EXPECT_EQ(face, b.extra_code == kHelp ? " Alt H " : b.extra_code == kEsc ? "  Esc  " : " Alt P ");
    }
  }
}

TEST_F(SupportContentTest, LabelsSitWhereTheScreensHighlightThem) {
  struct Label {
    const char* screen;
    int row;
    int first;
    int last;
  };
  const Label labels[] = {
      {"KELVO", 14, 7, 22},    {"AQUISIT", 4, 11, 21},  {"AQUISIT", 6, 4, 21},   {"AQUISIT", 10, 6, 21},
      {"DISPOSAL", 4, 11, 21}, {"DISPOSAL", 6, 4, 21},  {"DISPOSAL", 10, 6, 21}, {"USAGE", 4, 10, 20},
      {"USAGE", 6, 9, 20},     {"USAGE", 8, 6, 20},     {"USAGE", 17, 3, 20},    {"PHYSINVE", 4, 10, 25},
      {"PHYSINVE", 6, 8, 25},  {"PHYSINVE", 8, 12, 25}, {"CUSTOMER", 4, 11, 25}, {"CUSTOMER", 17, 29, 45},
      {"EQUIP", 21, 15, 23},   {"CONFIG", 17, 10, 23},
  };
  for (const Label& l : labels) {
    SCOPED_TRACE(std::string(l.screen) + " row " + std::to_string(l.row));
    int display = 0;
    ASSERT_EQ(ShowScreen("KELVO", l.screen, paint_mode::kAsStored, display), screen_status::kPainted);
    FlushScreen();
    const std::string text = console_.Text(l.row, l.first, l.last - l.first + 1);
    EXPECT_EQ(text.back(), ':') << text;
    EXPECT_NE(text.find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(console_.CharAt(l.row, l.first - 1), ' ') << "label starts at " << l.first;
    for (int c = l.first; c <= l.last; ++c) EXPECT_EQ(console_.AttrAt(l.row, c), 31) << "column " << c;
  }
}

// The help file: 16-bit page count at byte 3, 30-byte index entries from byte
// 6, then each page's text and link block.
TEST_F(SupportContentTest, HelpFileHoldsEveryPageWithReachableLinks) {
  std::ifstream in("KELVO.HLP", std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(data.at(i)); };
  auto word = [&](std::size_t i) { return byte(i) | (byte(i + 1) << 8); };
  const int pages = word(3);
  ASSERT_GE(pages, 13);
  std::size_t pos = 6 + 30 * static_cast<std::size_t>(pages);
  for (int p = 1; p <= pages; ++p) {
    SCOPED_TRACE("page " + std::to_string(p));
    const std::size_t entry = 6 + 30 * static_cast<std::size_t>(p - 1);
    const int text = word(entry), width = byte(entry + 6), height = byte(entry + 7), block = word(entry + 8);
    EXPECT_LE(width, 78);  // room for the window's shadow
    EXPECT_LE(height, 24);
    if (p <= 5 || p == 9 || p == 10 || p == 12 || p == 13) {
      int letters = 0;  // characters of the page text, attribute switches and runs passed over
      for (std::size_t i = pos; i < pos + text;) {
        const std::uint8_t b = byte(i);
        if (b == 0xFF) {
          i += 2;
          continue;
        }
        if (b == 0xFE) {
          i += 4;
          continue;
        }
        letters += std::isalpha(b) ? 1 : 0;
        ++i;
      }
      EXPECT_GT(letters, 150) << "a page with real content";
    }
    if (block > 0) {
      const std::size_t links = pos + text;
      const int count = word(links);
      EXPECT_EQ(block, 2 + 4 * count);
      for (int k = 0; k < count; ++k) {
        const std::size_t l = links + 2 + 4 * k;
        EXPECT_GE(byte(l), 1) << "links below the page's first row can be reached by the arrow keys";
        EXPECT_LT(byte(l), height);
        EXPECT_GE(byte(l + 1), 1);
        EXPECT_LE(byte(l + 1), byte(l + 2));
        EXPECT_LT(byte(l + 2), width);
        EXPECT_GE(byte(l + 3), 1);
        EXPECT_LE(byte(l + 3), pages);
        EXPECT_NE(byte(l + 3), p);
      }
    }
    if (p == 13) {
      EXPECT_EQ(block, 0) << "the exit page is painted without a key loop";
    }
    pos += text + block;
  }
  EXPECT_EQ(pos, data.size());
}

}  // namespace
}  // namespace kelvo
