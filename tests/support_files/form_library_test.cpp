/*
 * These tests cover the form library reader. They check how it finds a named form through the
 * library's directory and caches where each form was found. They also check how it loads field
 * descriptors and their help and formula texts into parallel tables, and how it reports failure on
 * cut or altered files. The fixture builds LIB.QFL from three textual form sources and clears the
 * location cache on both sides of each test, so lookups start from the file. DirectoryPosition
 * reads expected offsets straight out of the built bytes. The tests drive LocateForm,
 * FormFieldCount, LoadFormFields and LoadForm.
 */
#include "formdata/form_library.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/calendar.h"
#include "core/error_cell.h"
#include "forms/load_form.h"
#include "screen/input.h"
#include "support/headless_fixture.h"
#include "support_files/support_fixtures.h"

namespace kelvo {
namespace {

// Two fields of lengths 10 and 8; only the second has a help line, neither
// a formula.
const char* kOne = R"(form ONE
field NAME
  row 3
  cols 10 19
  type text
end
field CODE
  row 4
  cols 10 17
  type uppertext
  help The code, eight characters
end
)";
// Three fields: money with two decimals and a range, a date with a range, and a logical with
// choices and skip. The test below expects their buffer lengths to add up to 8 + 2 + 1 = 11.
const char* kLong = R"(form LONGNAME
field AMOUNT
  row 5
  cols 10 19
  type money
  decimals 2
  min -99999.99
  max 99999.99
  currency DM
end
field DAY
  row 6
  cols 10 19
  type date
  min 01-01-1900
  max 11-17-2065
end
field OK
  row 7
  cols 10 10
  type logical
  choices Y/N
  skip yes
end
)";
// One button field named "-" with an extra key and a help line, placed last in the library so its
// end is the file size.
const char* kLast = R"(form LAST
field -
  row 20
  cols 5 12
  type button
  extra F10
  help Saves the record
end
)";

class FormLibraryTest : public test::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // Cleared before LIB.QFL is written, so a location cached by an earlier test cannot answer for
    // this file.
    ClearFormLocationCache();
    library_ = test::FormLibraryOf({kOne, kLong, kLast});
    test::WriteBytes("LIB.QFL", library_);
  }
  void TearDown() override {
    ClearFormLocationCache();
    HeadlessTest::TearDown();
  }
  // Directory entries are 12 bytes each and counted from 1 here: an 8-byte name, then a 4-byte
  // start position. Entry 2's position is therefore read at byte 12 * 1 + 8 = 20, in host byte
  // order.
  std::int32_t DirectoryPosition(int entry) const {
    std::int32_t v;
    std::memcpy(&v, library_.data() + 12 * (entry - 1) + 8, 4);
    return v;
  }
  std::string library_;
};

TEST_F(FormLibraryTest, LocatesFormsAndTheirEnds) {
  struct Case {
    const char* name;
    int status;
    int start_entry;
    int end_entry;
  };  // end 0: file size
  // A name that matches in its first eight characters finds LONGNAME, while the shorter LONG does
  // not. Status 1 means not found.
  const Case cases[] = {
      {"ONE", 0, 1, 2},  {"LONGNAME", 0, 2, 3}, {"LONGNAMEXYZ", 0, 2, 3},
      {"LAST", 0, 3, 0}, {"LONG", 1, 0, 0},     {"NOSUCH", 1, 0, 0},
  };
  for (const Case& c : cases) {
    FormLocation at = LocateForm("LIB", c.name);
    EXPECT_EQ(at.status, c.status) << c.name;
    if (c.status != 0) continue;
    EXPECT_EQ(at.start, DirectoryPosition(c.start_entry)) << c.name;
    EXPECT_EQ(at.end, c.end_entry ? DirectoryPosition(c.end_entry) : static_cast<std::int32_t>(library_.size()))
        << c.name;
  }
  // A library file that cannot be opened is told apart from a form missing from an open library.
  EXPECT_EQ(LocateForm("MISSING", "ONE").status, form_status::kLibraryMissing);
  // A library name with an extension opens the file with the extension QFL.
  EXPECT_EQ(FormLibraryFileName("LIB.XYZ"), "LIB.QFL");
  // A name without an extension gets .QFL appended.
  EXPECT_EQ(FormLibraryFileName("KELVO"), "KELVO.QFL");
  EXPECT_EQ(LocateForm("LIB.XYZ", "ONE").status, form_status::kLoaded);
}

TEST_F(FormLibraryTest, OneFormLibraryRunsToTheEndOfTheFile) {
  std::string single = test::FormLibraryOf({kLong});
  test::WriteBytes("SINGLE.QFL", single);
  FormLocation at = LocateForm("SINGLE", "LONGNAME");
  ASSERT_EQ(at.status, 0);
  // Start positions count from 1, so the data after a single 12-byte directory entry begins at 13.
  EXPECT_EQ(at.start, 13);
  EXPECT_EQ(at.end, static_cast<std::int32_t>(single.size()));
  EXPECT_EQ(FormFieldCount("SINGLE", "LONGNAME"), 3);
}

TEST_F(FormLibraryTest, SecondLookupComesFromTheCache) {
  FormLocation first = LocateForm("LIB", "LONGNAME");
  ASSERT_EQ(first.status, 0);
  // Spoil the directory: the cached form is still found where it was.
  std::string spoiled = library_;
  // Overwrites only the 8-byte names of all three entries and leaves their positions intact.
  for (int entry = 0; entry < 3; ++entry) std::memset(spoiled.data() + 12 * entry, 'X', 8);
  test::WriteBytes("LIB.QFL", spoiled);
  FormLocation again = LocateForm("LIB", "LONGNAME");
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.start, first.start);
  EXPECT_EQ(again.end, first.end);
  // ONE was never cached, and its directory name is gone, so it cannot be found.
  EXPECT_EQ(LocateForm("LIB", "ONE").status, form_status::kNoSuchForm);
}

TEST_F(FormLibraryTest, LoadsDescriptorsTextsAndPositions) {
  FieldTable fields;
  FieldTextTable texts;
  ASSERT_EQ(FormFieldCount("LIB", "ONE"), 2);
  // The tables get count + 1 entries: entry 0 is a header, and entries 1..count are the fields,
  // with texts indexed the same way.
  ASSERT_EQ(LoadFormFields("LIB", "ONE", 0, fields, texts), 0);
  ASSERT_EQ(fields.size(), 3u);
  // The header's position holds the field count (2 here).
  EXPECT_EQ(fields[0].position, 2);
  EXPECT_EQ(fields[0].type_code, 0);
  EXPECT_EQ(fields[1].position, 1);
  // Positions run through one form buffer, starting at 1: field 1 is at 1 with length 10, so field
  // 2 is at 11.
  EXPECT_EQ(fields[2].position, 11);
  EXPECT_EQ(fields[0].row, 18);  // total form-buffer length
  EXPECT_EQ(fields[1].row, 3);
  EXPECT_EQ(fields[2].ColumnName(), "CODE");
  EXPECT_EQ(texts[1][kHelpLine], "");
  EXPECT_EQ(texts[2][kHelpLine], "The code, eight characters");
  EXPECT_EQ(texts[1][kFormula], "");
  EXPECT_EQ(texts[2][kFormula], "");
  EXPECT_EQ(LastFieldIndex(fields), 2);

  ASSERT_EQ(LoadFormFields("LIB", "LONGNAME", 0, fields, texts), 0);
  EXPECT_EQ(fields[1].type_code, 10);
  EXPECT_EQ(fields[1].length, 8);
  EXPECT_EQ(fields[1].decimals, 2);
  EXPECT_DOUBLE_EQ(fields[1].minimum, -99999.99);
  EXPECT_EQ(std::string(fields[1].currency_text, 8), "DM      ");
  EXPECT_EQ(fields[2].minimum, kFirstDay);
  EXPECT_EQ(fields[2].maximum, kLastDay);
  EXPECT_EQ(std::string(fields[3].choice_letters, 3), "Y/N");
  EXPECT_EQ(fields[3].skip_flag, 1);
  EXPECT_EQ(fields[0].row, 8 + 2 + 1);
}

TEST_F(FormLibraryTest, SecondFormContinuesTheFirst) {
  FieldTable fields;
  FieldTextTable texts;
  ASSERT_EQ(LoadFormFields("LIB", "ONE", 0, fields, texts), 0);
  // Loading at index 3 appends LAST after ONE's three entries. Entry 3 becomes LAST's header, and
  // its field continues the buffer at 18 + 1 = 19.
  ASSERT_EQ(LoadFormFields("LIB", "LAST", 3, fields, texts), 0);
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[3].position, 1);  // the second form's header holds its count
  EXPECT_EQ(fields[4].position, 19);
  EXPECT_EQ(fields[4].extra_code, key::kF10);
  EXPECT_EQ(texts[4][kHelpLine], "Saves the record");
  // The first header's total grows by LAST's 8-byte field.
  EXPECT_EQ(fields[0].row, 18 + 8);
  EXPECT_EQ(LastFieldIndex(fields), 4);
  // LastFieldIndex goes by the table handed to it; cut to ONE's entries, the answer is 2.
  EXPECT_EQ(LastFieldIndex(FieldTable(fields.begin(), fields.begin() + 3)), 2);
}

TEST_F(FormLibraryTest, MissingLibraryOrFormLeavesTheArrays) {
  // Pre-filled so the test can show that a failed load neither resizes nor rewrites the tables.
  FieldTable fields(1);
  fields[0].row = 99;
  FieldTextTable texts(1);
  EXPECT_EQ(LoadFormFields("MISSING", "ONE", 0, fields, texts), form_status::kLibraryMissing);
  EXPECT_EQ(LoadFormFields("LIB", "NOSUCH", 0, fields, texts), form_status::kNoSuchForm);
  EXPECT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].row, 99);
  EXPECT_EQ(FormFieldCount("MISSING", "ONE"), 0);
  EXPECT_EQ(FormFieldCount("LIB", "NOSUCH"), 0);
}

// Form ONE's data by hand: header, two descriptors, then the sections.
std::string OneWithSections(const std::string& sections) {
  // Keeps the 12-byte directory entry plus three 64-byte blocks (the header and two descriptors).
  // Only the text sections that follow are replaced.
  std::string lib = test::FormLibraryOf({kOne});
  const std::size_t texts_at = 12 + 64 * 3;
  return lib.substr(0, texts_at) + sections;
}

TEST_F(FormLibraryTest, TextSections) {
  struct Case {
    const char* sections;
    const char* help1;
    const char* help2;
    const char* formula2;
    bool short_read;
  };
  const Case cases[] = {
      {"T\r\nsecond\r\n", "", "second", "", false},
      {"Tfirst\r\n\r\nH\r\n\r\n", "first", "", "", false},
      // A later section of a kind replaces an earlier one.
      {"Ta\r\nb\r\nXc\r\nd\r\n", "c", "d", "", false},
      // The last line may lack its CR LF; an end-of-file byte is dropped.
      {"Ta\r\nb", "a", "b", "", false},
      {"Ta\r\nb\x1A", "a", "b", "", false},
      // A section that ends early keeps what it read and reports the short read.
      {"Tonly\r\n", "only", "", "", true},
      {"T", "", "", "", false},
      {"", "", "", "", false},
  };
  for (const Case& c : cases) {
    test::WriteBytes("SECT.QFL", OneWithSections(c.sections));
    // Each case rewrites the same file name, so the cached location must be dropped.
    ClearFormLocationCache();
    // Resets the error flag so IsError reflects only this load's short read.
    SetError(0);
    FieldTable fields;
    FieldTextTable texts;
    ASSERT_EQ(LoadFormFields("SECT", "ONE", 0, fields, texts), 0) << c.sections;
    EXPECT_EQ(texts[1][kHelpLine], c.help1) << c.sections;
    EXPECT_EQ(texts[2][kHelpLine], c.help2) << c.sections;
    EXPECT_EQ(texts[2][kFormula], c.formula2) << c.sections;
    EXPECT_EQ(IsError(), c.short_read) << c.sections;
    // Text sections never change the buffer length held in the header.
    EXPECT_EQ(fields[0].row, 18) << c.sections;
  }
  // Lines are cut to 194 characters.
  test::WriteBytes("SECT.QFL", OneWithSections("T" + std::string(300, 'x') + "\r\ny\r\n"));
  ClearFormLocationCache();
  FieldTable fields;
  FieldTextTable texts;
  ASSERT_EQ(LoadFormFields("SECT", "ONE", 0, fields, texts), 0);
  EXPECT_EQ(texts[1][kHelpLine], std::string(194, 'x'));
  EXPECT_EQ(texts[2][kHelpLine], "y");
}

TEST_F(FormLibraryTest, FormulasAreTranslatedAtLoad) {
  const char* calc = R"(form CALC
field RECLAIM
  row 3
  cols 10 19
  type real
end
field EXPEND
  row 4
  cols 10 19
  type real
end
field NET
  row 5
  cols 10 19
  type calc
  extra real
  skip yes
  formula RECLAIM-EXPEND
end
)";
  test::WriteBytes("CALC.QFL", test::FormLibraryOf({calc}));
  FieldTable fields;
  FieldTextTable texts;
  ASSERT_EQ(LoadFormFields("CALC", "CALC", 0, fields, texts), 0);
  // The calc field is expected to have length 4 even though its columns span ten cells.
  EXPECT_EQ(fields[3].length, 4);
  EXPECT_FALSE(texts[3][kFormula].empty());
  // The stored formula no longer holds the field names as written.
  EXPECT_EQ(texts[3][kFormula].find("RECLAIM"), std::string::npos);
  EXPECT_EQ(texts[1][kFormula], "");
}

TEST_F(FormLibraryTest, DamagedLibrariesFailCleanly) {
  // Every cut of the file.
  for (std::size_t size = 0; size <= library_.size(); size += size < 48 ? 1 : 13) {
    test::WriteBytes("CUT.QFL", library_.substr(0, size));
    for (const char* name : {"ONE", "LONGNAME", "LAST"}) {
      ClearFormLocationCache();
      FieldTable fields;
      FieldTextTable texts;
      const int count = FormFieldCount("CUT", name);
      const int status = LoadFormFields("CUT", name, 0, fields, texts);
      // A cut file may yield only these three statuses.
      EXPECT_TRUE(status == -1 || status == 0 || status == 1) << size;
      if (status == 0) {
        // A successful load agrees with FormFieldCount, plus the header entry.
        EXPECT_EQ(static_cast<int>(fields.size()), count + 1) << size;
      } else {
        // Any failed load must also report no fields.
        EXPECT_EQ(count, 0) << size;
      }
    }
  }
  // Wrong counts and positions.
  struct Case {
    std::size_t at;
    std::int32_t value;
    int bytes;
    const char* name;
    int status;
  };
  const Case cases[] = {
      {8, 11, 4, "ONE", form_status::kLibraryMissing},            // no directory entry at all
      {8, 1 << 30, 4, "ONE", form_status::kLibraryMissing},       // first position past the end
      {20, 5000000, 4, "ONE", form_status::kLibraryMissing},      // end past the end
      {20, 3, 4, "LONGNAME", form_status::kLibraryMissing},       // data inside the directory
      {36, 0x7FFF, 2, "ONE", form_status::kLibraryMissing},       // field count beyond the data
      {36, -5, 2, "ONE", form_status::kLibraryMissing},           // negative field count
      {36 + 64 + 8, -3, 2, "ONE", form_status::kLibraryMissing},  // negative field length
  };
  for (const Case& c : cases) {
    std::string bad = library_;
    // Writes the value's first c.bytes bytes in host order over the intact library. Offset 8 is
    // entry 1's position, 20 is entry 2's, 36 is ONE's 2-byte field count, and 36 + 64 + 8 is the
    // first descriptor's length.
    std::memcpy(bad.data() + c.at, &c.value, static_cast<std::size_t>(c.bytes));
    test::WriteBytes("BAD.QFL", bad);
    ClearFormLocationCache();
    FieldTable fields;
    FieldTextTable texts;
    EXPECT_EQ(LoadFormFields("BAD", c.name, 0, fields, texts), c.status) << c.at;
    EXPECT_EQ(FormFieldCount("BAD", c.name), 0) << c.at;
    // Rejected data leaves the tables empty rather than half filled.
    EXPECT_TRUE(fields.empty());
  }
  // Previously troublesome libraries are only loaded here. The test asserts nothing beyond
  // finishing, and loads only when a field count is reported.
  for (const auto& path : test::KeptInputs("qfl")) {
    std::filesystem::copy_file(path, "KEPT.QFL", std::filesystem::copy_options::overwrite_existing);
    ClearFormLocationCache();
    FieldTable fields;
    FieldTextTable texts;
    if (FormFieldCount("KEPT", "KELVO") > 0) LoadFormFields("KEPT", "KELVO", 0, fields, texts);
  }
}

TEST_F(FormLibraryTest, LoadFormPaintsThePictureAndLoadsTheForm) {
  std::string screen = "screen ONE\nrect 1 1 1 10\ntext\nOne form\n";
  std::vector<assets::Picture> pics{assets::ParseScreenSource(screen, "fixture")};
  // LoadForm also needs a screen library with a picture of the same name; its text is painted at
  // row 1, column 1.
  test::WriteBytes("LIB.QSL", assets::BuildScreenLibrary(pics));
  Form form;
  EXPECT_EQ(LoadForm("LIB", "ONE", form), 0);
  EXPECT_EQ(form.FieldCount(), 2);
  // Texts hold the header entry plus both fields.
  EXPECT_EQ(form.texts.size(), 3u);
  EXPECT_EQ(Text(1, 1, 8), "One form");
  EXPECT_EQ(LoadForm("LIB", "NOSUCH", form), form_status::kNoSuchForm);
}

}  // namespace
}  // namespace kelvo
