#include "platform/colour_map.h"

#include <gtest/gtest.h>

namespace kelvo {
namespace {

TEST(ColourMap, PcColoursInTerminalOrder) {
  // black blue green cyan red magenta brown grey, then the bright ones.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(PcColourToTerminal(pc), expected[pc]) << pc;
}

TEST(ColourMap, AttributesOnEachKindOfTerminal) {
  using D = ColourDepth;
  struct Case {
    std::uint8_t attr;
    D depth;
    bool bright_backgrounds;
    TerminalStyle style;  // fg, bg, bold, underline, reverse, blink, invisible
  };
  const Case cases[] = {
      // 16 colours: everything direct.
      {0x07, D::kSixteen, true, {7, 0}},
      {0x1F, D::kSixteen, true, {15, 4}},                              // white on blue
      {0x4E, D::kSixteen, true, {11, 1}},                              // yellow on red
      {0x6A, D::kSixteen, true, {10, 3}},                              // light green on brown
      {0x9F, D::kSixteen, true, {15, 12}},                             // bright blue background
      {0x9F, D::kSixteen, false, {15, 4, false, false, false, true}},  // blinking
      {0xF0, D::kSixteen, true, {0, 15}},
      // 8 colours: bright foreground by bold, bright background dropped.
      {0x1F, D::kEight, true, {7, 4, true}},
      {0x9E, D::kEight, true, {3, 4, true}},
      {0x9E, D::kEight, false, {3, 4, true, false, false, true}},
      {0x30, D::kEight, true, {0, 6}},
      // 8 colours: a button's dark grey face becomes light grey with dark text.
      {0x8F, D::kEight, true, {0, 7}},
      {0x80, D::kEight, true, {0, 7}},
      {0x8E, D::kEight, true, {3, 7, true}},
      {0x8F, D::kEight, false, {7, 0, true, false, false, true}},
      // Monochrome: the monochrome adapter's meanings.
      {0x07, D::kMonochrome, true, {7, 0}},
      {0x0F, D::kMonochrome, true, {7, 0, true}},
      {0x01, D::kMonochrome, true, {7, 0, false, true}},
      {0x09, D::kMonochrome, true, {7, 0, true, true}},
      {0x70, D::kMonochrome, true, {7, 0, false, false, true}},
      {0x78, D::kMonochrome, true, {7, 0, true, false, true}},
      {0xF0, D::kMonochrome, true, {7, 0, false, false, true}},
      {0x87, D::kMonochrome, false, {7, 0, false, false, false, true}},
      {0x00, D::kMonochrome, true, {7, 0, false, false, false, false, true}},
      {0x30, D::kMonochrome, true, {7, 0, false, false, true}},  // colour bar stays visible
      {0x1F, D::kMonochrome, true, {7, 0, true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MapAttribute(c.attr, c.depth, c.bright_backgrounds), c.style)
        << "attr " << int(c.attr) << " depth " << int(c.depth) << " bright " << c.bright_backgrounds;
  }
}

}  // namespace
}  // namespace kelvo
