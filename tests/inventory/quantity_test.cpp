/*
 * Tests how Quantity reads stored and shown texts, sums exactly and fits a field width: each case
 * goes through FromText, then Plain(2) or Text(decimals, width).
 */
#include "domain/quantity.h"

#include <gtest/gtest.h>

namespace kelvo {
namespace {

// Dereferences FromText unchecked, so every text must parse; the 0.30 result shows a default
// Quantity starts at zero.
std::string Sum(std::initializer_list<std::string_view> texts) {
  Quantity total;
  for (std::string_view t : texts) total += *Quantity::FromText(t);
  return total.Plain(2);
}

TEST(QuantityTest, ReadsStoredAndShownTexts) {
  struct Case {
    std::string_view text;
    std::string plain;
  };
  // Halves round away from zero (1.005 to 1.01, -1.005 to -1.01), -0.004 loses its sign, and "$",
  // commas and letters are skipped.
  const Case cases[] = {
      {"", "0.00"},           {"      0.00", "0.00"}, {"  1,234.50", "1234.50"}, {"$1,234.5", "1234.50"},
      {"-15.00", "-15.00"},   {"  -0.25", "-0.25"},   {"007", "7.00"},           {"1.005", "1.01"},
      {"-1.005", "-1.01"},    {"0.004", "0.00"},      {"-0.004", "0.00"},        {"999999999999.99", "999999999999.99"},
      {"R 12.5 lb", "12.50"},
  };
  for (const Case& c : cases) {
    std::optional<Quantity> q = Quantity::FromText(c.text);
    ASSERT_TRUE(q) << c.text;
    EXPECT_EQ(q->Plain(2), c.plain) << c.text;
  }
  // Refused: a second point or minus, or thirteen whole digits where twelve pass.
  for (std::string_view bad : {"1.2.3", "1-2", "--5", "1234567890123.00"}) EXPECT_FALSE(Quantity::FromText(bad)) << bad;
}

TEST(QuantityTest, SumsStayExactWhereBinaryFractionsDrift) {
  // 0.1 + 0.2 and ten times 0.1 are the classic binary drifts.
  EXPECT_EQ(Sum({"0.10", "0.20"}), "0.30");
  EXPECT_EQ(Sum({"0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1"}), "1.00");
  Quantity level = *Quantity::FromText("100.00");
  // Up and back down by 0.01 a hundred thousand times must land exactly on 100.00.
  for (int i = 0; i < 100000; ++i) level += *Quantity::FromText("0.01");
  for (int i = 0; i < 100000; ++i) level += *Quantity::FromText("-0.01");
  EXPECT_EQ(level.Plain(2), "100.00");
  EXPECT_EQ((*Quantity::FromText("25") - *Quantity::FromText("40")).Plain(2), "-15.00");
}

TEST(QuantityTest, FormatsIntoAFieldWidthOrNotAtAll) {
  EXPECT_EQ(Quantity::FromText("92")->Text(2, 10), "     92.00");
  EXPECT_EQ(Quantity::FromText("-999999.99")->Text(2, 10), "-999999.99");
  EXPECT_EQ(Quantity::FromText("9999999.99")->Text(2, 10), "9999999.99");
  // Empty when the text is wider than the field: -1000000.00 needs 11 of 10 columns.
  EXPECT_EQ(Quantity::FromText("-1000000.00")->Text(2, 10), "");
  EXPECT_EQ(Quantity::FromText("10000000.00")->Text(2, 10), "");
  EXPECT_EQ(Quantity::FromText("2.5")->Text(0, 4), "   3");
  EXPECT_EQ(Quantity::FromText("-2.5")->Text(0, 4), "  -3");
}

}  // namespace
}  // namespace kelvo
