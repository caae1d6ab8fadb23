// Reading typed numbers and formatting numbers for fields.
#include "formdata/number_text.h"

#include <gtest/gtest.h>

#include <cmath>

#include "formdata/field_types.h"

namespace kelvo {
namespace {

FieldDescriptor NumberField(int type, int decimals, const char* currency = "        ") {
  FieldDescriptor d;
  d.type_code = static_cast<std::int16_t>(type);
  d.decimals = static_cast<std::int16_t>(decimals);
  std::memcpy(d.currency_text, currency, 8);
  return d;
}

struct ParseCase {
  const char* text;
  int error;
  double value;
};

TEST(ParseNumber, ReadsTypedNumbers) {
  const ParseCase cases[] = {
      {"1,234.5", 0, 1234.5},  // the comma is dropped
      {"1e3", 0, 1000},       {"12a3", 0, 123},
      {"1.2.3", 0, 1.2},  // a second point ends the number
      {"  -7.25 ", 0, -7.25}, {"1.5e308", 0, 1.5e308},
      {"2D2", 0, 200},        {"e5", 0, 5},  // an exponent letter before any digit is dropped
      {"5e309", -1, 0},       {"1e-400", -1, 0},
      {"1.8e308", -1, 0},     {"1.79769313486232e308", -1, 0},  // passes the digit test but is beyond the largest real
      {"-1e-5", 0, -1e-5},    {"", 0, 0},
      {"+-+5", 0, 0},  // a third sign ends the scan; nothing reads as a number
  };
  for (const auto& c : cases) {
    NumberReading r = ParseNumber(c.text);
    EXPECT_EQ(r.error, c.error) << c.text;
    EXPECT_DOUBLE_EQ(r.value, c.value) << c.text;
  }
}

TEST(ParseNumber, RefusesMoreThan308WholeDigits) {
  EXPECT_EQ(ParseNumber(std::string(309, '1')).error, -1);
  EXPECT_EQ(ParseNumber(std::string(300, '1')).error, 0);
}

TEST(ShortestNumberText, WritesTheShortestForm) {
  EXPECT_EQ(ShortestNumberText(0), "0");
  EXPECT_EQ(ShortestNumberText(5), "5");
  EXPECT_EQ(ShortestNumberText(-2.5), "-2.5");
  EXPECT_EQ(ShortestNumberText(0.1 + 0.2), "0.3");
  EXPECT_EQ(ShortestNumberText(1e20), "1E+20");
  EXPECT_EQ(ShortestNumberText(1.5e-7), "1.5E-07");
  EXPECT_EQ(ShortestNumberText(-0.0), "0");
  // Next to the largest real, 15 digits would round beyond it: more are kept.
  double max = 1.7976931348623157e308;
  EXPECT_EQ(ShortestNumberText(max), "1.7976931348623157E+308");
  EXPECT_EQ(ParseNumber(ShortestNumberText(max)).value, max);
}

struct FormatCase {
  int type, decimals, width;
  double value;
  const char* currency;
  const char* expected;
};

TEST(FormatNumber, FormatsWithThePictureOfTheField) {
  const FormatCase cases[] = {
      {5, 2, 10, 1234.5, "        ", "  1,234.50"},
      {5, 2, 10, 1000, "        ", "  1,000.00"},
      {5, 2, 10, 2.675, "        ", "      2.68"},  // half up on the decimal digits
      {5, 2, 10, 9.995, "        ", "     10.00"},  // the carry runs into the whole part
      {5, 2, 10, -12.345, "        ", "    -12.35"},
      {5, 2, 10, -0.001, "        ", "      0.00"},  // no "-" on a zero
      {5, 2, 10, 0.5, "        ", "      0.50"},
      {3, 0, 6, 1234, "        ", " 1,234"},
      {3, 0, 6, 0, "        ", "     0"},
      {18, 0, 8, 1234567, "        ", "%1,234,5"},  // too wide: "%" and cut
      {10, 2, 12, 1234.5, "        ", "   $1,234.50"},
      {10, 2, 12, -1234.5, "        ", "  -$1,234.50"},
      {10, 2, 12, 1234.5, "DM      ", " DM 1,234.50"},
      {10, 2, 12, 1234.5, "US$     ", "   $1,234.50"},  // a text with "$" is ignored
      {10, 2, 12, 5, "F       ", "       F5.00"},
      {5, -1, 8, 1.5, "        ", "1.5     "},       // free format
      {5, -1, 4, 123456, "        ", "%123"},        // free format too wide
      {5, -1, 6, 3.14159265, "        ", "3.1416"},  // free format: fewer digits
      {4, 3, 4, 12.5, "        ", "  13"},           // no room for the point
  };
  for (const auto& c : cases) {
    FieldDescriptor d = NumberField(c.type, c.decimals, c.currency);
    std::string text(static_cast<std::size_t>(c.width), 'x');
    FormatNumber(c.value, d, text);
    EXPECT_EQ(text, c.expected) << c.value << " type " << c.type << " width " << c.width;
  }
}

TEST(FormatNumber, BuildsThePicturesOfTheExamples) {
  EXPECT_EQ(NumberPicture(NumberField(5, 2), 10), "######,.##");
  EXPECT_EQ(NumberPicture(NumberField(3, 0), 8), "#######,");
  EXPECT_EQ(NumberPicture(NumberField(10, 2), 12), "$$######,.##");
}

TEST(FormatUsing, MarksOverflowWithPercent) {
  EXPECT_EQ(FormatUsing(123.456, "##.##"), "%123.46");
  EXPECT_EQ(FormatUsing(123.456, "###.##"), "123.46");
  EXPECT_EQ(FormatUsing(0.25, ".##"), ".25");
  EXPECT_EQ(FormatUsing(1e20, "##########################,"), "100,000,000,000,000,000,000");
}

}  // namespace
}  // namespace kelvo
