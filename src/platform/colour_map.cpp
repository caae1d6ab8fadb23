#include "platform/colour_map.h"

#include <array>

namespace kelvo {

int PcColourToTerminal(int pc_colour) {
  // Swapping bits 0 and 2 turns the PC order into the ANSI order.
  static constexpr std::array<int, 8> kBase = {0, 4, 2, 6, 1, 5, 3, 7};
  pc_colour &= 15;
  return kBase[pc_colour & 7] | (pc_colour & 8);
}

TerminalStyle MapAttribute(std::uint8_t attr, ColourDepth depth, bool bright_backgrounds) {
  const int fg = attr & 0x0F;
  const int bg = bright_backgrounds ? (attr >> 4) & 0x0F : (attr >> 4) & 0x07;
  const bool high_bit = (attr & 0x80) != 0;

  TerminalStyle style;
  style.blink = high_bit && !bright_backgrounds;

  switch (depth) {
    case ColourDepth::kSixteen:
      style.fg = PcColourToTerminal(fg);
      style.bg = PcColourToTerminal(bg);
      break;

    case ColourDepth::kEight:
      // Bright foregrounds through bold; bright backgrounds fall back to
      // their normal colour, except dark grey, the face of every button:
      // black would make the button vanish into a black screen, so it
      // becomes light grey, with dark text where the text was light.
      style.fg = PcColourToTerminal(fg & 7);
      style.bg = PcColourToTerminal(bg & 7);
      style.bold = (fg & 8) != 0;
      if (bg == 8) {
        style.bg = 7;
        if ((fg & 7) == 7 || (fg & 7) == 0) {
          style.fg = 0;
          style.bold = false;
        }
      }
      break;

    case ColourDepth::kMonochrome: {
      // The monochrome adapter's rules: foreground 1 on black underlines,
      // black on light grey (70h) is reverse video, black on black is
      // invisible, bit 3 is high intensity. Colour attributes that reach
      // a monochrome terminal read as reverse when dark text lies on a
      // coloured background, so a highlight bar stays visible.
      const int fg3 = fg & 7;
      const int bg3 = bg & 7;
      style.fg = 7;
      style.bg = 0;
      style.bold = (fg & 8) != 0;
      if (bg3 == 0) {
        style.underline = fg3 == 1;
        style.invisible = fg3 == 0;
      } else if (bg3 == 7 || fg3 == 0) {
        style.reverse = true;
      }
      break;
    }
  }
  return style;
}

}  // namespace kelvo
