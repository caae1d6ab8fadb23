// The text screen as video memory holds it: 25 rows of 80 cells, each a
// character (code page 437) and an attribute, and the cursor. Shared by the
// consoles that show it and the screen routines that paint it.
#pragma once

#include <array>
#include <cstdint>

namespace kelvo {

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

// One cell as a video-memory word: character (code page 437) in the low
// byte, attribute in the high byte.
using CellWord = std::uint16_t;
using ScreenCells = std::array<CellWord, kScreenRows * kScreenCols>;

inline constexpr CellWord MakeCell(std::uint8_t ch, std::uint8_t attr) {
  return static_cast<CellWord>(ch | (attr << 8));
}
inline constexpr std::uint8_t CellChar(CellWord w) { return w & 0xFF; }
inline constexpr std::uint8_t CellAttr(CellWord w) { return w >> 8; }

struct CursorState {
  int row = 1;  // 1-based
  int col = 1;
  bool visible = false;
  bool block = false;  // true: insert-mode block cursor; false: underline
};

}  // namespace kelvo
