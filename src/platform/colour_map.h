// How a PC text attribute byte looks on a terminal: the PC's 16 colours
// in the terminal's colour numbers, and the video attributes (bold,
// underline, reverse, blink) that stand in for what a terminal lacks.
#pragma once

#include <cstdint>

namespace kelvo {

// What the terminal can show.
enum class ColourDepth {
  kMonochrome,  // no colours (or NO_COLOR): MDA-style attributes
  kEight,       // 8 colours (Linux console, plain "screen"): bold for bright
  kSixteen,     // 16 or more colours: all PC colours direct
};

// The terminal (ANSI) colour number of a PC colour 0..15. The PC counts
// blue=1, green=2, cyan=3, red=4, magenta=5, brown=6; ANSI counts red=1,
// green=2, yellow=3, blue=4, magenta=5, cyan=6. Bright colours are 8..15
// in both.
int PcColourToTerminal(int pc_colour);

struct TerminalStyle {
  int fg = 7;  // terminal colour numbers; unused in monochrome
  int bg = 0;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool blink = false;
  bool invisible = false;  // show the cell as a blank (MDA: 00h, 08h ...)

  friend bool operator==(const TerminalStyle&, const TerminalStyle&) = default;
};

// The terminal style of a PC attribute byte. bright_backgrounds: attribute
// bit 7 selects a bright background (true) or blinking (false).
TerminalStyle MapAttribute(std::uint8_t attr, ColourDepth depth, bool bright_backgrounds);

}  // namespace kelvo
