/*
 * Checks the two-way mapping between the 256 PC character codes and Unicode, the string
 * conversions built on it, and the UTF-8 decoder and encoder beneath them. Round trips, the glyph
 * table and the look-alike cases pin the mapping from both sides, so a change to one direction
 * that the other does not follow fails here.
 */
#include "core/cp437.h"

#include <gtest/gtest.h>

namespace kelvo {
namespace {

TEST(Cp437, EveryCodeRoundTrips) {
  // Code 0 is left out of the loop because NUL maps to a blank, and a blank maps back to 32, not
  // 0; the NUL checks after the loop cover it on its own.
  for (int code = 1; code < 256; ++code) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(code))), code) << code;
  }
  EXPECT_EQ(Cp437ToUnicode(0), U' ');  // NUL shows as a blank
  EXPECT_EQ(UnicodeToCp437(0), 0);
}

TEST(Cp437, GlyphsAsThePcShowsThem) {
  struct Case {
    std::uint8_t code;
    char32_t ch;
  };
  const Case cases[] = {
      {1, U'☺'},   {2, U'☻'},   {3, U'♥'},   {4, U'♦'},        {7, U'•'},   {13, U'♪'},  {16, U'►'},  {17, U'◄'},
      {24, U'↑'},  {25, U'↓'},  {26, U'→'},  {27, U'←'},       {30, U'▲'},  {31, U'▼'},  {65, U'A'},  {126, U'~'},
      {127, U'⌂'}, {128, U'Ç'}, {130, U'é'}, {142, U'Ä'},      {153, U'Ö'}, {154, U'Ü'}, {156, U'£'}, {176, U'░'},
      {177, U'▒'}, {178, U'▓'}, {179, U'│'}, {186, U'║'},      {187, U'╗'}, {191, U'┐'}, {196, U'─'}, {197, U'┼'},
      {201, U'╔'}, {205, U'═'}, {206, U'╬'}, {213, U'╒'},      {214, U'╓'}, {217, U'┘'}, {218, U'┌'}, {219, U'█'},
      {223, U'▀'}, {224, U'α'}, {225, U'ß'}, {227, U'π'},      {230, U'µ'}, {234, U'Ω'}, {241, U'±'}, {248, U'°'},
      {251, U'√'}, {253, U'²'}, {254, U'■'}, {255, U'\u00A0'},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437ToUnicode(c.code), c.ch) << int(c.code);
}

TEST(Cp437, LookAlikesAndMissingCharacters) {
  // A character with no code of its own maps to the code whose glyph it resembles, as the table
  // above shows (225 ß, 230 µ, 234 Ω), so many characters can share one code in this direction; -1
  // means no code at all.
  EXPECT_EQ(UnicodeToCp437(U'β'), 225);
  EXPECT_EQ(UnicodeToCp437(U'μ'), 230);
  EXPECT_EQ(UnicodeToCp437(U'Ω'), 234);  // Ohm sign
  EXPECT_EQ(UnicodeToCp437(U'\t'), 9);
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
  EXPECT_EQ(UnicodeToCp437(U'漢'), -1);
  EXPECT_EQ(UnicodeToCp437(0x85), -1);  // C1 control
}

TEST(Cp437, TextConversions) {
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB caf\x82\r\n"), "╔═╗ café\r\n");
  // The euro sign has no code and is dropped while the space before it stays, so Utf8ToCp437 loses
  // characters rather than failing on them.
  EXPECT_EQ(Utf8ToCp437("╔═╗ café €"), "\xC9\xCD\xBB caf\x82 ");
  // Bytes that are not UTF-8 are read as Latin-1.
  EXPECT_EQ(Utf8ToCp437("caf\xE9"), "caf\x82");
}

// Partial input gives kIncomplete with nothing consumed, so a caller can wait for more bytes; bad
// input gives kInvalid with length 1, so a caller skips just one byte and goes on.
TEST(Utf8, DecodeSteps) {
  using S = Utf8Step::Status;
  struct Case {
    std::string_view bytes;
    S status;
    char32_t ch;
    std::size_t length;
  };
  const Case cases[] = {
      {"A", S::kOk, U'A', 1},
      {"\xC3\xA9x", S::kOk, U'é', 2},
      {"\xE2\x94\x80", S::kOk, U'─', 3},
      {"\xF0\x9F\x98\x80", S::kOk, 0x1F600, 4},
      {"\xE2\x94", S::kIncomplete, 0, 0},
      {"\xC3", S::kIncomplete, 0, 0},
      {"\xC0\x80", S::kInvalid, 0, 1},      // overlong
      {"\xE0\x80\x80", S::kInvalid, 0, 1},  // overlong
      {"\xED\xA0\x80", S::kInvalid, 0, 1},  // surrogate
      {"\x80", S::kInvalid, 0, 1},
      {"\xC3(", S::kInvalid, 0, 1},
      {"\xFF", S::kInvalid, 0, 1},
  };
  for (const auto& c : cases) {
    const Utf8Step step = DecodeUtf8(c.bytes);
    EXPECT_EQ(step.status, c.status) << testing::PrintToString(c.bytes);
    // ch and length are compared only for kOk, since the cases leave them 0 for the other
    // statuses.
    if (c.status == S::kOk) {
      EXPECT_EQ(step.ch, c.ch);
      EXPECT_EQ(step.length, c.length);
    }
  }
  std::string out;
  AppendUtf8(out, U'é');
  AppendUtf8(out, 0x1F600);
  // A lone surrogate is not encoded as such: AppendUtf8 writes the three replacement bytes that
  // end the expected string.
  AppendUtf8(out, 0xD800);
  EXPECT_EQ(out, "é\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

}  // namespace
}  // namespace kelvo
