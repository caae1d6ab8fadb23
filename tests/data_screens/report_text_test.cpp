// The report line's own formatters write what the general formatters
// write, for every kind of value a report meets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <random>
#include <string>

#include "core/text.h"
#include "data_screens/report/report_text.h"
#include "formdata/number_text.h"

namespace kelvo {
namespace {

// The reference text: the general picture formatter with the "########,.##" picture, fitted to 12
// characters by Column. AmountColumn must produce exactly this for every double.
std::string GeneralAmount(double value) { return Column(FormatUsing(value, "########,.##"), 12); }

TEST(ReportTextTest, AmountColumnWritesWhatThePictureWrites) {
  const double inf = std::numeric_limits<double>::infinity();
  // Signed zeros, half cents such as 2.675 and 1.005 whose doubles fall just off the half, values
  // where another digit or thousands group appears, huge and tiny magnitudes, both infinities and
  // NaN.
  for (double v : {0.0, -0.0, 0.004, -0.004, 0.005, -0.005, 0.01, 2.675, 1.005, 0.125, 0.135, 999.995, 1000.0,
                   -1234.5, 99999.99, 999999.99, 9999999.99, 10000000.0, 99999999.99, -9999999.99, -99999999.99,
                   123456789.0, 1e11, -1e11, 1e12, 1e15, 1e-9, -1e-9, 0.1 + 0.2, 1e300, inf, -inf,
                   std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(AmountColumn(v), GeneralAmount(v)) << v;

  // A fixed seed makes any mismatch reproducible from the printed value.
  std::mt19937_64 random(25);
  std::uniform_int_distribution<long long> cents(-1'000'000'000'000LL, 1'000'000'000'000LL);
  std::uniform_real_distribution<double> exponent(-6, 12);
  double running = 0;  // a balance carried through many sums, as the audit trail does
  for (int i = 0; i < 20000; ++i) {
    // Shifting by i % 40 spreads the sizes: at i % 40 == 0 c reaches 10^10, while at 39 the
    // largest draw, 10^12 cents, shifts down to 1 cent.
    const double c = double(cents(random) >> (i % 40)) / 100;
    const double wide = std::pow(10.0, exponent(random)) * (i % 2 ? 1 : -1);
    // Repeated sums build the long binary tails that real running balances carry.
    running += c / 1000;
    // Adding or subtracting 0.005 puts cent values onto half-cent rounding boundaries.
    for (double v : {c, wide, running, c + 0.005, c - 0.005})
      ASSERT_EQ(AmountColumn(v), GeneralAmount(v)) << std::setprecision(17) << v;
  }
}

TEST(ReportTextTest, DatesAndPhonesInTheLineAsInTheirOwnTexts) {
  for (std::string_view d : {"20261214", "        ", "2026", "", "19991231xx"}) {
    // A fresh line for each value, so its text is that one piece alone.
    ReportLine line;
    EXPECT_EQ(line.RecordDate(d).Text(), RecordDateText(d)) << d;
  }
  for (std::string_view p : {"5551234567", "          ", "555", "", "555123456789"}) {
    ReportLine line;
    EXPECT_EQ(line.Phone(p).Text(), PhoneText(p)) << p;
  }
}

// One line reused for many: each holds exactly its pieces, whatever the
// lines before it held (long ones and short ones, the buffer growing).
TEST(ReportTextTest, AReusedLineHoldsExactlyItsPieces) {
  std::mt19937 random(14);
  ReportLine line;
  for (int n = 0; n < 3000; ++n) {
    line.Clear();
    std::string expected;
    // Every hundredth line takes up to 59 pieces, the rest up to 11, so a grown buffer is then
    // reused for short lines.
    const int pieces = int(random() % (n % 100 == 0 ? 60 : 12));
    for (int p = 0; p < pieces; ++p) {
      // Texts of 0 to 44 characters, about a quarter of them blanks, so trailing blanks occur for
      // PutTrimmed.
      std::string text(random() % 45, ' ');
      for (char& c : text) c = random() % 4 == 0 ? ' ' : char('a' + random() % 26);
      // Widths run from -2 to 42: negative, zero, and narrower or wider than the text.
      const int width = int(random() % 45) - 2;
      switch (random() % 4) {
        case 0:
          line.Col(text, width);
          expected += Column(text, width);
          break;
        case 1:
          line.Put(text);
          expected += text;
          break;
        case 2:
          line.PutTrimmed(text);
          expected += TrimRight(text);
          break;
        default:
          line.Blanks(width);
          // A negative width adds no blanks.
          expected += std::string(std::size_t(std::max(0, width)), ' ');
          break;
      }
    }
    ASSERT_EQ(line.Text(), expected) << "line " << n;
  }
}

}  // namespace
}  // namespace kelvo
