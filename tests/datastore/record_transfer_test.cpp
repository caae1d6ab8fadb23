// Record and form transfer: columns derived from field descriptors, and the
// copies between a record and a form's texts by field type.
#include "datastore/record_transfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/error_cell.h"
#include "datastore/db/dbase.h"
#include "formdata/field_types.h"
#include "support/dbase_reference.h"

namespace kelvo {
namespace {

// One field shape for MakeForm: width is the display width on screen, length is the number of
// bytes the field takes in the form buffer.
struct FieldSpec {
  int type;
  int width;   // display width
  int length;  // width in the form buffer
  int decimals = 0;
  int extra = 0;
  // memcpy copies exactly 8 bytes into choice_letters, so any choices text given here must have at
  // least 8 characters.
  const char* choices = "        ";
};

// A form with one field per shape (columns F1, F2, ...), element 0 the header.
Form MakeForm(const std::vector<FieldSpec>& specs) {
  Form form;
  // Element 0 of both vectors is the header, so field i of the specs sits at index i + 1.
  form.fields.resize(specs.size() + 1);
  form.texts.resize(specs.size() + 1);
  // The header's position holds the number of fields.
  form.fields[0].position = static_cast<std::int16_t>(specs.size());
  // Positions are 1-based offsets into the buffer, each field following the one before it: lengths
  // 2 and 4 give positions 1 and 3.
  int position = 1;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    FieldDescriptor& d = form.fields[i + 1];
    d.type_code = static_cast<std::int16_t>(specs[i].type);
    d.start_column = 10;
    // The end column is start + width - 1, so a width of 6 spans columns 10 to 15.
    d.end_column = static_cast<std::int16_t>(10 + specs[i].width - 1);
    d.length = static_cast<std::int16_t>(specs[i].length);
    d.decimals = static_cast<std::int16_t>(specs[i].decimals);
    d.extra_code = static_cast<std::int16_t>(specs[i].extra);
    d.position = static_cast<std::int16_t>(position);
    std::memcpy(d.choice_letters, specs[i].choices, 8);
    d.SetColumnName("F" + std::to_string(i + 1));
    position += specs[i].length;
  }
  // The buffer is filled with blanks to the sum of all lengths, which is position - 1 after the
  // loop.
  FormBuffer(form.texts).assign(static_cast<std::size_t>(position - 1), ' ');
  return form;
}

class TransferTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The table is closed only if CreateTable got as far as opening it.
    if (handle_ != 0) DbClose(handle_);
  }
  // Creates the table from the form and opens it.
  void CreateTable(const Form& form) {
    int h = 0;
    ASSERT_EQ(DbCreate(h, path_, kDbReadWrite), 0);
    // Columns are defined for fields 1 through FieldCount from the form's descriptors.
    ASSERT_EQ(DefineColumns(1, form.FieldCount(), h, form.fields), 0);
    ASSERT_EQ(DbEndDefinition(h), 0);
    ASSERT_EQ(DbClose(h), 0);
    // The table is closed and then reopened, so the transfers work on the finished definition.
    ASSERT_EQ(DbOpen(handle_, path_, kDbReadWrite), 0);
  }
  test::TempDir dir_;
  // dir_ is declared first, so it is built before path_ asks it for a file name.
  std::string path_ = dir_.File("T.DBF");
  int handle_ = 0;
};

TEST_F(TransferTest, ColumnsFollowTheFieldTypes) {
  struct Case {
    FieldSpec field_shape;
    char type;
    int width;
    int decimals;
  };
  // A logical field becomes 'L' with "y/n" choices but 'C' with "M/F". A box becomes 'N' of width
  // 10, a calculated field follows its extra type, and a date becomes 'D' of width 8.
  const std::vector<Case> cases = {
      {{ftype::kWhole, 6, 2}, 'N', 6, 0},
      {{ftype::kReal, 8, 4, 2}, 'N', 8, 2},
      {{ftype::kDouble, 10, 8, -1}, 'N', 10, 0},  // free format: no decimals
      {{ftype::kMoney, 12, 8, 2}, 'N', 12, 2},
      {{ftype::kLongWhole, 9, 4}, 'N', 9, 0},
      {{ftype::kDate, 10, 2}, 'D', 8, 0},
      {{ftype::kDateDMY, 10, 2}, 'D', 8, 0},
      {{ftype::kLogical, 1, 1, 0, 0, "y/n     "}, 'L', 1, 0},
      {{ftype::kLogical, 1, 1, 0, 0, "M/F     "}, 'C', 1, 0},
      {{ftype::kBox, 40, 200}, 'N', 10, 0},
      {{ftype::kCalculated, 10, 8, 2, ftype::kDouble}, 'N', 10, 2},
      {{ftype::kCalculated, 10, 2, 0, ftype::kDate}, 'D', 8, 0},
      {{ftype::kText, 20, 25}, 'C', 25, 0},
      {{ftype::kPhone, 14, 10}, 'C', 10, 0},
      {{ftype::kPostalCode, 10, 9}, 'C', 9, 0},
      {{ftype::kUpperText, 10, 10, 3}, 'C', 10, 0},
  };
  std::vector<FieldSpec> specs;
  for (const Case& c : cases) specs.push_back(c.field_shape);
  Form form = MakeForm(specs);
  CreateTable(form);
  test::RefTable t = test::ReadReferenceTable(path_);
  ASSERT_EQ(t.error, "");
  // One column per case shows that every field got a column.
  ASSERT_EQ(t.fields.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("field " + std::to_string(i + 1));
    EXPECT_EQ(t.fields[i].name, "F" + std::to_string(i + 1));
    EXPECT_EQ(t.fields[i].type, cases[i].type);
    EXPECT_EQ(t.fields[i].width, cases[i].width);
    EXPECT_EQ(t.fields[i].decimals, cases[i].decimals);
  }
}

TEST_F(TransferTest, HeaderFieldsAreSkipped) {
  Form form = MakeForm({{ftype::kText, 5, 5}, {ftype::kText, 5, 5}});
  // A type code of 0 marks field 1 as a header, so only field 2 gets a column.
  form.fields[1].type_code = 0;
  CreateTable(form);
  EXPECT_EQ(test::ReadReferenceTable(path_).fields.size(), 1u);
}

// Each case: the text shown on the form (for dates and numbers) or stored
// in the form buffer (every other type), the column value it becomes, and
// the text shown again from that record.
TEST_F(TransferTest, RecordAndFormTextsByType) {
  struct Case {
    FieldSpec field_shape;
    std::string shown;   // the form's shown text
    std::string stored;  // the form buffer's text of the field
    std::string column;  // the record's raw field text
    std::string shown_again;
  };
  // Money "$1,234.50" loses its sign and comma and is right-aligned in 10 characters as "
  // 1234.50". A box field writes blanks to its numeric column and shows 20 blanks again.
  const std::vector<Case> cases = {
      {{ftype::kDate, 10, 2}, "12-31-1999", "", "19991231", "12-31-1999"},
      {{ftype::kDate, 10, 2}, "  -  -    ", "", "        ", "  -  -    "},
      {{ftype::kDate, 10, 2}, "  -  -19  ", "", "19      ", "  -  -19  "},
      {{ftype::kDateDMY, 10, 2}, "31-12-1999", "", "19991231", "31-12-1999"},
      {{ftype::kMoney, 10, 8, 2}, "$1,234.50", "", "   1234.50", "   1234.50"},
      {{ftype::kCalculated, 10, 8, 2, ftype::kDouble}, "-12.50 ", "", "    -12.50", "    -12.50"},
      {{ftype::kWhole, 4, 2}, "123456", "", "1234", "1234"},  // longer than the column: cut
      {{ftype::kPhone, 14, 10}, "(555) 123-4567", "5551234567", "5551234567", "(555) 123-4567"},
      {{ftype::kGroups324, 11, 9}, "123-45-6789", "123456789", "123456789", "123-45-6789"},
      {{ftype::kPostalCode, 10, 9}, "12345-6789", "123456789", "123456789", "12345-6789"},
      {{ftype::kPostalCode, 10, 9}, "     -    ", "         ", "         ", "     -    "},
      {{ftype::kText, 8, 5}, "ab", "ab   ", "ab   ", "ab      "},               // shorter column: padded
      {{ftype::kText, 6, 10}, "abcdef", "abcdefghij", "abcdefghij", "abcdef"},  // longer: cut
      {{ftype::kLogical, 1, 1, 0, 0, "Y/N     "}, "Y", "Y", "Y", "Y"},
      {{ftype::kBox, 20, 20}, "some lines", "some lines", "          ", std::string(20, ' ')},
  };
  std::vector<FieldSpec> specs;
  for (const Case& c : cases) specs.push_back(c.field_shape);
  Form form = MakeForm(specs);
  CreateTable(form);
  std::string& buffer = FormBuffer(form.texts);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const FieldDescriptor& d = form.fields[i + 1];
    form.texts[i + 1][kShownText] = cases[i].shown;
    // The stored text replaces only its own length at the field's position; an empty stored text
    // leaves that field's blanks.
    buffer.replace(static_cast<std::size_t>(d.position - 1), cases[i].stored.size(), cases[i].stored);
  }
  int length = 0;
  ASSERT_EQ(DbInfo(handle_, length), 0);
  // The record starts as blanks at the length DbInfo reports for the table.
  std::string record(static_cast<std::size_t>(length), ' ');
  const int n = static_cast<int>(cases.size());
  ASSERT_EQ(FormToRecord(1, n, handle_, record, form.fields, form.texts), 0);
  EXPECT_EQ(ErrorCode(), 0);

  // A fresh form is used, so the texts shown again can come only from the record.
  Form shown_again = MakeForm(specs);
  ASSERT_EQ(RecordToForm(1, n, handle_, record, shown_again.fields, shown_again.texts), 0);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("field " + std::to_string(i + 1) + " shown as '" + cases[i].shown + "'");
    std::string column;
    ASSERT_EQ(DbGetField(handle_, static_cast<int>(i) + 1, {}, column, record), 0);
    EXPECT_EQ(column, cases[i].column);
    EXPECT_EQ(shown_again.texts[i + 1][kShownText], cases[i].shown_again);
  }
}

TEST_F(TransferTest, StopsAtTheFirstFieldWithoutAColumn) {
  Form form = MakeForm({{ftype::kText, 3, 3}, {ftype::kText, 3, 3}, {ftype::kText, 3, 3}});
  CreateTable(form);
  // Field 2 is renamed after the table was created, so its column no longer exists.
  form.fields[2].SetColumnName("NOSUCH");
  // The nine characters fill the three 3-byte fields: "abc", "def" and "ghi".
  FormBuffer(form.texts) = "abcdefghi";
  std::string record(10, ' ');
  int code = FormToRecord(1, 3, handle_, record, form.fields, form.texts);
  EXPECT_NE(code, 0);
  EXPECT_EQ(ErrorCode(), code);
  // The first byte stays blank and field 1's "abc" follows, while fields 2 and 3 are never
  // written.
  EXPECT_EQ(record, " abc      ");  // the field before it is written
  EXPECT_NE(RecordToForm(1, 3, handle_, record, form.fields, form.texts), 0);
}

TEST(NumericText, KeepsOnlyNumberCharacters) {
  // As these cases show, digits, the point, signs and exponent letters such as E and d stay, while
  // currency signs, commas, blanks, parentheses and other letters are dropped.
  const std::pair<const char*, const char*> cases[] = {
      {"$1,234.50", "1234.50"}, {"  -12.5  ", "-12.5"}, {"1.5E+03", "1.5E+03"}, {"2d4", "2d4"}, {"abc", ""}, {"", ""},
      {"(555) 123", "555123"},
  };
  for (auto [text, expected] : cases) EXPECT_EQ(NumericText(text), expected) << text;
}

}  // namespace
}  // namespace kelvo
