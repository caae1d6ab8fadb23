// Field checks, storage forms, date texts, masks and input classes.
#include "formdata/field_types.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/calendar.h"
#include "core/text.h"
#include "formdata/date_text.h"
#include "formdata/stored_values.h"
#include "forms_test_util.h"

namespace kelvo {
namespace {

using test::FieldSpec;
using test::MakeForm;

// Writes each byte as two uppercase hex digits and a space, then drops the last space, so the
// bytes 0x7B and 0x00 give "7B 00"; buf holds the three characters plus the terminator, and empty
// input gives an empty string.
std::string Hex(std::string_view bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

// One field of the given type in a form of its own; returns the check
// result and leaves text and stored bytes for the caller.
struct Checked {
  int result;
  // The shown text after the check, which the check may have reformatted.
  std::string text;
  // The field's bytes as they sit in the form buffer after the check.
  std::string stored;
};
// The form holds only this field, so it is field 1; a spec's third and fourth values are the shown
// width and the stored byte count, as the masked cases below bear out.
Checked CheckOne(FieldSpec field_shape, std::string text) {
  Form form = MakeForm({field_shape});
  form.texts[1][kShownText] = std::move(text);
  int r = CheckField(1, form.texts, form.fields);
  return {r, form.texts[1][kShownText], StoredBytes(FormBuffer(form.texts), form.fields[1])};
}

// Six columns shown, two bytes stored.
FieldSpec Whole() { return FieldSpec{"QTY", ftype::kWhole, 6, 2}.Bounds(-1000, 1000); }
// Stored in 2 bytes as a day number; the type chooses month-first or day-first text.
FieldSpec Date(int type = ftype::kDate) {
  return FieldSpec{"WHEN", type, 10, 2}.Bounds(TextToDay("01-01-1980"), TextToDay("12-31-2065"));
}

// A blank number passes with result 0, keeps its spaces, and stores a marker as long as the
// field's stored size: 2, 4, 4 and 8 bytes for the four numeric types.
TEST(CheckField, BlankNumbersStoreTheirMarkers) {
  Checked c = CheckOne(Whole(), "      ");
  EXPECT_EQ(c.result, 0);
  EXPECT_EQ(Hex(c.stored), "01 80");
  EXPECT_EQ(c.text, "      ");
  EXPECT_EQ(Hex(CheckOne(FieldSpec{"L", ftype::kLongWhole, 8, 4}, "").stored), "01 00 00 80");
  EXPECT_EQ(Hex(CheckOne(FieldSpec{"R", ftype::kReal, 8, 4}, " ").stored), "FD FF 7F FF");
  EXPECT_EQ(Hex(CheckOne(FieldSpec{"D", ftype::kDouble, 8, 8}, " ").stored), "E2 FF FF FF FF FF EF FF");
}

TEST(CheckField, NumbersAreReadFormattedAndStored) {
  FieldSpec money = FieldSpec{"AMT", ftype::kDouble, 10, 8}.Decimals(2).Bounds(0, 1e6);
  // Thousands commas are accepted on input, and the text is rewritten right-aligned in 10 columns
  // with two decimals; 1e3 below is read as an exponent.
  Checked c = CheckOne(money, "1,234.5");
  EXPECT_EQ(c.result, 0);
  EXPECT_EQ(c.text, "  1,234.50");
  double v;
  // The double is stored as its raw bytes, so it is copied out and compared as a value.
  std::memcpy(&v, c.stored.data(), 8);
  EXPECT_EQ(v, 1234.5);
  EXPECT_EQ(CheckOne(money, "1e3").text, "  1,000.00");

  // The stray letter is dropped, so 12a3 reads as 123, stored as 7B 00 with the low byte first.
  Checked w = CheckOne(Whole(), "12a3");
  EXPECT_EQ(w.text, "   123");
  EXPECT_EQ(Hex(w.stored), "7B 00");
  // With Decimals(-1), 2.5 is stored as 3, the half rounding up.
  Checked rounded = CheckOne(Whole().Decimals(-1), "2.5");
  EXPECT_EQ(Hex(rounded.stored), "03 00");  // whole numbers are rounded to store
}

TEST(CheckField, NumbersOutsideTheBoundsOrUnreadableFail) {
  EXPECT_EQ(CheckOne(Whole(), "1001").result, check::kBadValue);
  EXPECT_EQ(CheckOne(Whole(), "-1001").result, check::kBadValue);
  // 5e309 is beyond what a double holds, so even bounds near the double limits refuse it.
  EXPECT_EQ(CheckOne(FieldSpec{"X", ftype::kDouble, 10, 8}.Bounds(-1e308, 1e308), "5e309").result, check::kBadValue);
  // Bounds 0 and 0 take only 0 and a blank.
  FieldSpec zero{"Z", ftype::kWhole, 5, 2};
  EXPECT_EQ(CheckOne(zero, "1").result, check::kBadValue);
  EXPECT_EQ(CheckOne(zero, "0").result, check::kPassed);
  EXPECT_EQ(CheckOne(zero, "").result, check::kPassed);
  // Bounds wider than the stored type: the value fails instead of wrapping.
  Checked wide = CheckOne(FieldSpec{"W", ftype::kWhole, 8, 2}.Bounds(-1e9, 1e9), "40000");
  EXPECT_EQ(wide.result, check::kBadValue);
  // A value the field cannot show in full fails rather than showing "%".
  Checked narrow = CheckOne(FieldSpec{"N", ftype::kLongWhole, 6, 4}.Bounds(-1e9, 1e9), "1234567");
  // The failed check leaves the typed text as it was.
  EXPECT_EQ(narrow.result, check::kBadValue);
  EXPECT_EQ(narrow.text, "1234567");
}

TEST(CheckField, DatesAreCompletedCheckedAndStored) {
  // Static so the capture-less lambda can use them; a null text in the table below means the check
  // must leave the typed text, padded to 10 columns.
  static const std::string blank = BlankDateText();
  static const std::string unfinished = "12-13-" + CurrentCenturyText();
  auto Blank = [] { return blank.c_str(); };
  struct Case {
    int type;
    const char* typed;
    int result;
    const char* text;
  };
  const Case cases[] = {
      {ftype::kDate, "3 -5 -93", 0, "03-05-1993"},
      {ftype::kDate, "12-31-1993", 0, "12-31-1993"},
      {ftype::kDate, "02-30-1993", check::kNoSuchDate, "02-30-1993"},
      {ftype::kDate, "06-15-1979", check::kBadValue, "06-15-1979"},  // before the lower bound
      {ftype::kDate, "02-30-1979", check::kBadValue, "02-30-1979"},  // both: -1 wins
      {ftype::kDate, "13-01-1990", check::kNoSuchDate, "13-01-1990"},
      {ftype::kDate, "  -  -19  ", 0, Blank()},  // a blank date as an older screen showed it
      {ftype::kDate, Blank(), 0, Blank()},
      {ftype::kDate, "", 0, Blank()},
      {ftype::kDate, unfinished.c_str(), check::kBadValue, nullptr},   // year not typed: 1920, out of bounds
      {ftype::kDate, "12-31-199 ", check::kNoSuchDate, "12-31-199 "},  // unfinished year not made 1919
      {ftype::kDateDMY, "31-12-1993", 0, "31-12-1993"},
      {ftype::kDateDMY, "12-31-1993", check::kNoSuchDate, "12-31-1993"},
  };
  for (const auto& c : cases) {
    Checked r = CheckOne(Date(c.type), c.typed);
    EXPECT_EQ(r.result, c.result) << c.typed;
    EXPECT_EQ(r.text, c.text ? std::string(c.text) : PadRight(c.typed, 10)) << c.typed;
  }
  Checked mdy = CheckOne(Date(), "12-31-1993");
  Checked dmy = CheckOne(Date(ftype::kDateDMY), "31-12-1993");
  // Month-first and day-first texts of the same date store the same bytes: the 2-byte day number.
  EXPECT_EQ(mdy.stored, dmy.stored);
  EXPECT_EQ(mdy.stored, Int16Bytes(static_cast<std::int16_t>(TextToDay("12-31-1993"))));
  // A blank date stores the same marker as a blank 2-byte whole number.
  EXPECT_EQ(Hex(CheckOne(Date(), "  -  -19  ").stored), "01 80");
}

TEST(CheckField, MaskedAndTextTypesStoreTheirCharacters) {
  // Only the typed characters are stored: the mask's parentheses, dashes and spaces are dropped,
  // so 14 shown columns store 10 bytes.
  EXPECT_EQ(CheckOne(FieldSpec{"PHONE", ftype::kPhone, 14, 10}, "(555) 123-4567").stored, "5551234567");
  EXPECT_EQ(CheckOne(FieldSpec{"SSN", ftype::kGroups324, 11, 9}, "123-45-6789").stored, "123456789");
  EXPECT_EQ(CheckOne(FieldSpec{"ZIP", ftype::kPostalCode, 10, 9}, "12345-6789").stored, "123456789");
  // Name text gets a capital at the start of each word and is padded with spaces to its 12 stored
  // bytes; upper text is uppercased, and plain text is only padded.
  Checked name = CheckOne(FieldSpec{"NAME", ftype::kNameText, 12, 12}, "john smith");
  EXPECT_EQ(name.text, "John Smith");
  EXPECT_EQ(name.stored, "John Smith  ");
  Checked upper = CheckOne(FieldSpec{"CODE", ftype::kUpperText, 6, 6}, "r-12a ");
  EXPECT_EQ(upper.stored, "R-12A ");
  EXPECT_EQ(CheckOne(FieldSpec{"NOTE", ftype::kText, 6, 6}, "ab").stored, "ab    ");
}

TEST(CheckField, CalculatedFieldsCheckAsTheirExtraType) {
  // A calculated field is checked and formatted by its Extra type, here a double with two
  // decimals.
  Checked c =
      CheckOne(FieldSpec{"TOTAL", ftype::kCalculated, 10, 8}.Extra(ftype::kDouble).Decimals(2).Bounds(0, 100), "7.5");
  EXPECT_EQ(c.text, "      7.50");
}

TEST(UnpackFields, RebuildsTextsFromTheFormBuffer) {
  // Values are stored straight into the form buffer and the shown texts are rebuilt from it: a
  // blank whole shows as spaces, money gets a dollar sign and commas, and a postal code with a
  // blank second group still shows its dash.
  Form form = MakeForm({Whole(), Date(), FieldSpec{"PHONE", ftype::kPhone, 14, 10},
                        FieldSpec{"AMT", ftype::kMoney, 12, 8}.Decimals(2).Bounds(0, 1e6),
                        FieldSpec{"NAME", ftype::kText, 8, 8}, FieldSpec{"ZIP", ftype::kPostalCode, 10, 9}});
  std::string& buffer = FormBuffer(form.texts);
  StoreBlankNumber(buffer, form.fields[1], ftype::kWhole);
  StoreNumber(buffer, form.fields[2], ftype::kDate, TextToDay("03-15-1993"));
  StoreBytes(buffer, form.fields[3], "5551234567");
  StoreNumber(buffer, form.fields[4], ftype::kMoney, 1234.5);
  StoreBytes(buffer, form.fields[5], "Kelvo");
  StoreBytes(buffer, form.fields[6], "12345    ");
  // The call with 1 and 0 rebuilds all six texts, as the checks below show; the later call with 2
  // and 2 rebuilds the date after its blank marker is stored.
  UnpackFields(1, 0, form.texts, form.fields);
  EXPECT_EQ(form.texts[1][kShownText], "      ");
  EXPECT_EQ(form.texts[2][kShownText], "03-15-1993");
  EXPECT_EQ(form.texts[3][kShownText], "(555) 123-4567");
  EXPECT_EQ(form.texts[4][kShownText], "   $1,234.50");
  EXPECT_EQ(form.texts[5][kShownText], "Kelvo   ");
  EXPECT_EQ(form.texts[6][kShownText], "12345-    ");
  StoreBlankNumber(buffer, form.fields[2], ftype::kDate);
  UnpackFields(2, 2, form.texts, form.fields);
  EXPECT_EQ(form.texts[2][kShownText], BlankDateText());
}

TEST(DateTexts, ConvertBetweenFormAndRecord) {
  // The record form is year, month, day, so record texts of two dates compare in date order; an
  // empty date gives 8 spaces.
  EXPECT_EQ(DateToRecord("03-15-1993"), "19930315");
  EXPECT_EQ(DateFromRecord("19930315"), "03-15-1993");
  EXPECT_EQ(DateToRecord("12-31-2065") > DateToRecord("01-01-1980"), true);
  EXPECT_EQ(DateToRecord(""), "        ");
  std::string typed = "3 -5 -93  ";
  // NormalizeDate pads single digits with a leading zero and widens a two-digit year; a text
  // holding only a month gets a blank day and a year holding just the current century.
  NormalizeDate(typed);
  EXPECT_EQ(typed, "03-05-1993");
  std::string short_text = "1";
  NormalizeDate(short_text);
  EXPECT_EQ(short_text, "01-  -" + CurrentCenturyText() + "  ");
}

// Two-digit years are read in a window around the current year: up to
// twenty years ahead in its century, the rest in the century before, never
// past the calendar's range.
TEST(DateTexts, TwoDigitYearsFollowTheCurrentYear) {
  struct Case {
    const char* typed;
    int current_year;
    const char* normalized;
  };
  // Worked cases: in 2026, 46 is twenty years ahead and becomes 2046 while 47 becomes 1947; in
  // 1993, 13 becomes 2013 and 14 becomes 1914; in 2060, 65 becomes 2065. Four-digit years stay,
  // and an unfinished year is left as typed.
  const Case cases[] = {
      {"12-13-26", 2026, "12-13-2026"},   {"12-13-46", 2026, "12-13-2046"},   {"12-13-47", 2026, "12-13-1947"},
      {"12-13-95", 2026, "12-13-1995"},   {"12-13-00", 2026, "12-13-2000"},   {"1 -2 -5 ", 2026, "01-02-2005"},
      {"12-13-19", 2026, "12-13-2019"},   {"12-13-99", 1993, "12-13-1999"},   {"12-13-13", 1993, "12-13-2013"},
      {"12-13-14", 1993, "12-13-1914"},   {"12-13-70", 2060, "12-13-1970"},  // 2070 is past the range
      {"12-13-65", 2060, "12-13-2065"},   {"12-13-2026", 2026, "12-13-2026"}, {"12-13-1901", 2026, "12-13-1901"},
      {"12-13-20  ", 2026, "12-13-20  "},  // the bare century: unfinished, refused by the check
      {"12-13-202 ", 2026, "12-13-202 "}, {"  -  -20  ", 2026, "  -  -20  "}, {"  -  -19  ", 2026, "  -  -19  "},
      {"  -  -    ", 2026, "  -  -20  "},
  };
  for (const Case& c : cases) {
    std::string text = c.typed;
    NormalizeDate(text, c.current_year);
    EXPECT_EQ(text, c.normalized) << c.typed << " in " << c.current_year;
  }
  // The same window applied to a bare two-digit number.
  EXPECT_EQ(YearFromTwoDigits(26, 2026), 2026);
  EXPECT_EQ(YearFromTwoDigits(47, 2026), 1947);
  // A date counts as blank whether its year shows 19 or the blank text's own form; a full year or
  // a typed month makes it not blank.
  EXPECT_TRUE(IsBlankDateText("  -  -19  "));
  EXPECT_TRUE(IsBlankDateText(BlankDateText()));
  EXPECT_FALSE(IsBlankDateText("  -  -2026"));
  EXPECT_FALSE(IsBlankDateText("01-  -20  "));
}

TEST(Masks, KeepFixedCharactersInPlace) {
  // Each mask's fixed characters are written into a text of spaces, and typed characters already
  // there are left in place, as the full date shows.
  std::string date(10, ' '), phone(14, ' '), groups(11, ' '), zip(10, ' ');
  PutFixedCharacters(ftype::kDate, date);
  PutFixedCharacters(ftype::kPhone, phone);
  PutFixedCharacters(ftype::kGroups324, groups);
  PutFixedCharacters(ftype::kPostalCode, zip);
  EXPECT_EQ(date, BlankDateText());
  EXPECT_EQ(phone, "(   )    -    ");
  EXPECT_EQ(groups, "   -  -    ");
  EXPECT_EQ(zip, "     -    ");
  std::string typed_year = "01-02-2001";
  PutFixedCharacters(ftype::kDate, typed_year);
  EXPECT_EQ(typed_year, "01-02-2001");
  std::string mask = FieldMask(ftype::kPhone, 14);
  // Positions count from 1: the phone mask's fixed ones are 1, 5, 6 and 10, holding (, ), a space
  // and -.
  std::string fixed;
  for (int p = 1; p <= 14; ++p)
    if (IsFixedPosition(mask, p)) fixed += std::to_string(p) + " ";
  EXPECT_EQ(fixed, "1 5 6 10 ");
}

TEST(InputClasses, TestAndConvertTypedCharacters) {
  // FilterTypedChar takes the rules, the typed key, the current text and the 1-based cursor
  // position, and returns the character to put there or -1 to refuse it.
  auto rules = [](FieldSpec field_shape) { return InputRulesFor(MakeForm({field_shape}).fields[1]); };
  InputRules logical = rules(FieldSpec{"OK", ftype::kLogical, 1, 1}.Letters("Y N"));
  EXPECT_EQ(FilterTypedChar(logical, 'y', " ", 1), 'Y');
  // On a logical field a space toggles: Y gives N, N gives Y and a blank gives N; a letter outside
  // the field's set is refused.
  EXPECT_EQ(FilterTypedChar(logical, ' ', "Y", 1), 'N');
  EXPECT_EQ(FilterTypedChar(logical, ' ', "N", 1), 'Y');
  EXPECT_EQ(FilterTypedChar(logical, ' ', " ", 1), 'N');
  EXPECT_EQ(FilterTypedChar(logical, 'x', "Y", 1), -1);

  InputRules whole = rules(Whole());
  InputRules date = rules(Date());
  // A minus sign is accepted in a whole number but not in a date, whose dashes are fixed.
  EXPECT_EQ(FilterTypedChar(whole, '-', "", 1), '-');
  EXPECT_EQ(FilterTypedChar(date, '-', "", 1), -1);
  EXPECT_EQ(FilterTypedChar(date, '7', "", 1), '7');
  EXPECT_EQ(FilterTypedChar(whole, 'a', "", 1), -1);

  InputRules real = rules(FieldSpec{"R", ftype::kReal, 8, 4});
  // An exponent letter is accepted by a real but not by money, and a dollar sign the other way
  // round.
  EXPECT_EQ(FilterTypedChar(real, 'e', "", 1), 'e');
  EXPECT_EQ(FilterTypedChar(real, '$', "", 1), -1);
  InputRules money = rules(FieldSpec{"M", ftype::kMoney, 8, 8});
  EXPECT_EQ(FilterTypedChar(money, '$', "", 1), '$');
  EXPECT_EQ(FilterTypedChar(money, 'e', "", 1), -1);

  InputRules name = rules(FieldSpec{"N", ftype::kNameText, 10, 10});
  // A name letter is capitalized at position 1 and after a space, as at position 3 of "J ", and
  // kept as typed elsewhere.
  EXPECT_EQ(FilterTypedChar(name, 'j', "", 1), 'J');
  EXPECT_EQ(FilterTypedChar(name, 'o', "J", 2), 'o');
  EXPECT_EQ(FilterTypedChar(name, 's', "J ", 3), 'S');
  InputRules upper = rules(FieldSpec{"U", ftype::kUpperText, 4, 4});
  EXPECT_EQ(FilterTypedChar(upper, 'q', "", 1), 'Q');
  InputRules button = rules(FieldSpec{"", ftype::kPushButton, 6, 0});
  // A push button takes no typed characters.
  EXPECT_EQ(FilterTypedChar(button, 'a', "", 1), -1);
}

}  // namespace
}  // namespace kelvo
