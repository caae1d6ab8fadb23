/*
 * Paints a named screen from a library file straight into video memory and adds its drop shadow.
 * ShowScreen opens the library and checks the header mark. It finds the entry by its
 * eight-character upper-case name and reads the entry's data word, length and display word. It
 * then validates the rectangle and row limits and copies the character and attribute pairs,
 * recoloured by PaintModeAttr. The caller's display_word chooses the mouse-window reset and
 * shadowing on the way in, and receives the entry's display word on the way out.
 */
#include "screen/screen_library.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>

#include "core/support_file_layout.h"
#include "core/text.h"
#include "formdata/support_files.h"
#include "screen/input.h"
#include "screen/video.h"

namespace kelvo {
namespace {

// From byte 7 on the library is an array of words; word w lies at 7 + 2w.
using support_layout::kScreenEntryWords;
using support_layout::kScreenMark;
using support_layout::kScreenWordBase;
// The shadow keeps each cell's character and replaces only its attribute with this one.
constexpr int kShadowAttr = 8;

std::int64_t WordOffset(std::int64_t word) { return kScreenWordBase + 2 * word; }

std::string LibraryFileName(std::string_view library_name) {
  // Only the file's own name counts, not the folders before it.
  std::string name(library_name);
  // Example: "lib.v2/menus" still gets ".QSL", because the dot is searched for only after the last
  // slash. "menus.scr" stays as typed.
  const std::size_t base = name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1;
  if (name.find('.', base) == std::string::npos) name += ".QSL";
  return name;
}

// The name as the directory holds it: trimmed, upper case, at most 8
// characters, NUL padded.
std::array<char, 8> SearchKey(std::string_view screen_name) {
  std::string trimmed = UpperCase(TrimLeft(TrimRight(screen_name)));
  std::array<char, 8> key{};
  // Names longer than eight characters are cut. Shorter ones keep zero bytes, so the array
  // compares equal to a stored NUL-padded name.
  std::copy_n(trimmed.begin(), std::min<std::size_t>(trimmed.size(), key.size()), key.begin());
  return key;
}

bool& MonochromeSwitchFlag() {
  static bool on = false;
  return on;
}

}  // namespace

int PaintModeAttr(int attr, int mode) {
  const int kept = attr & 0x88;  // bright background / blink and intensity
  const int foreground = attr & 0x07;
  switch (mode) {
    case paint_mode::kWhiteOnBlack:
      return kept | 0x07;
    case paint_mode::kBlackOnWhite:
      return kept | 0x70;
    // Example: 0x1E keeps 0x08 and has a nonzero low nibble, giving 0x0F. 0x10 keeps nothing and
    // has a zero low nibble, giving 0x70.
    case paint_mode::kMonochrome:
      // The whole low nibble counts: dark grey (8) is a foreground too.
      return kept | ((attr & 0x0F) != 0 ? 0x07 : 0x70);
    case paint_mode::kInverseMonochrome:
      // Only foreground 7 gives 0x07; every other foreground gives 0x70. Bit 3 is not part of
      // `foreground` here.
      return kept | (foreground != 7 ? 0x70 : 0x07);
    default:
      // Any other mode keeps the attribute, cut to one byte.
      return attr & 0xFF;
  }
}

int ShowScreen(std::string_view library_name, std::string_view screen_name, int mode, int& display_word) {
  const int caller_word = display_word;
  SupportFile file(SupportFilePath(LibraryFileName(library_name)));
  if (!file.IsOpen()) return screen_status::kLibraryInvalid;

  std::uint16_t count = 0, mark = 0;
  // Word 0 holds the entry count and word 1 must equal kScreenMark. A short read or a wrong mark
  // rejects the file.
  if (!file.ReadWord(WordOffset(0), count) || !file.ReadWord(WordOffset(1), mark) || mark != kScreenMark) {
    return screen_status::kLibraryInvalid;
  }

  const std::array<char, 8> key = SearchKey(screen_name);
  std::int64_t entry_word = -1;
  // Entry k starts at word kScreenEntryWords * k. Its data word, length and display word come
  // first, and its eight name bytes start at its fourth word. Entries are numbered from 1.
  for (std::int64_t k = 1; k <= count; ++k) {
    std::array<char, 8> name{};
    // A directory that runs past the end of the file ends the search.
    if (!file.ReadAt(WordOffset(kScreenEntryWords * k + 3), name.size(), name.data())) break;
    if (name == key) {
      entry_word = kScreenEntryWords * k;
      break;
    }
  }
  if (entry_word < 0) return screen_status::kNoSuchScreen;

  std::uint16_t data_word = 0, data_length = 0, entry_display = 0;
  if (!file.ReadWord(WordOffset(entry_word), data_word) || !file.ReadWord(WordOffset(entry_word + 1), data_length) ||
      !file.ReadWord(WordOffset(entry_word + 2), entry_display)) {
    return screen_status::kLibraryInvalid;
  }
  // The entry's display word goes back to the caller even when a later check fails.
  display_word = entry_display;

  std::string data;
  // At least four bytes are needed for the rectangle's top, left, bottom and right bytes.
  if (data_length < 4 || !file.ReadAt(WordOffset(data_word), data_length, data)) {
    return screen_status::kLibraryInvalid;
  }
  const auto byte = [&data](std::size_t i) { return static_cast<std::uint8_t>(data[i]); };
  const int top = byte(0), left = byte(1), bottom = byte(2), right = byte(3);
  if (top < 1 || left < 1 || top > bottom || left > right || right > kScreenCols) {
    return screen_status::kLibraryInvalid;
  }

  // Rows the adapter can show; the video memory of this program always
  // holds 25 rows, so no taller picture can be shown.
  int adapter_rows = kScreenRows;
  // For types 6, 7 and 11 a picture passes this test up to row 50, and for types 4 and 5 up to row
  // 43. All other types allow up to kScreenRows. The screen's own row count is checked as well.
  switch (MonitorType()) {
    case 6:
    case 7:
    case 11:
      adapter_rows = std::min(bottom, 50);
      break;
    case 4:
    case 5:
      adapter_rows = std::min(bottom, 43);
      break;
    default:
      break;
  }
  const int screen_rows = std::min(VideoState().rows, kScreenRows);
  if (bottom > adapter_rows || bottom > screen_rows) return screen_status::kTooTall;

  const int width = right - left + 1;
  const std::size_t cells = static_cast<std::size_t>(width) * (bottom - top + 1);
  // After the 4-byte rectangle header, each cell is a character byte followed by an attribute
  // byte. Example: a 10 by 3 box needs 4 + 60 bytes.
  if (data.size() < 4 + 2 * cells) return screen_status::kLibraryInvalid;

  // Caller words -1 and -3 reset the mouse window to the whole visible screen.
  if (caller_word == -1 || caller_word == -3) {
    HideMouse();
    SetMouseWindow(1, 1, screen_rows, kScreenCols);
    ShowMouse();
  }

  ScreenCells& video = VideoMemory();
  const int method = entry_display & 0xFF;
  // Only methods 0 and 1, taken from the low byte of the entry's display word, copy the cells. Any
  // other method paints nothing, though the shadow may still be drawn.
  if (method == 0 || method == 1) {
    HideMouse();
    std::size_t at = 4;
    for (int row = top; row <= bottom; ++row) {
      for (int col = left; col <= right; ++col, at += 2) {
        // Video memory is row-major with kScreenCols cells per row, indexed from 0.
        video[(row - 1) * kScreenCols + (col - 1)] =
            MakeCell(byte(at), static_cast<std::uint8_t>(PaintModeAttr(byte(at + 1), mode)));
      }
    }
    ShowMouse();
  }

  // Caller words of -1 and above get a shadow. It covers two columns right of the box, from its
  // second row to one row below it, and the row under the box from its third column on.
  if (caller_word >= -1) {
    const auto shade = [&video](int row, int col) {
      CellWord& cell = video[(row - 1) * kScreenCols + (col - 1)];
      cell = MakeCell(CellChar(cell), kShadowAttr);
    };
    // The right shadow needs two free columns, and the bottom shadow needs a row below the box;
    // otherwise each is dropped.
    if (right < kScreenCols - 1) {
      for (int row = top + 1; row <= std::min(bottom + 1, screen_rows); ++row) {
        shade(row, right + 1);
        shade(row, right + 2);
      }
    }
    if (bottom < screen_rows) {
      for (int col = left + 2; col <= right; ++col) shade(bottom + 1, col);
    }
  }
  return screen_status::kPainted;
}

void ReplaceAttr(int top, int left, int bottom, int right, int from, int to) {
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, kScreenRows);
  right = std::min(right, kScreenCols);
  // Bounds are clipped to the screen first; a region that is empty after clipping changes nothing.
  if (top > bottom || left > right) return;
  HideMouse();
  RegionBuffer cells = SaveRegion(top, left, bottom, right);
  // Only cells whose attribute equals the low byte of `from` change, and their characters stay.
  for (CellWord& cell : cells) {
    if (CellAttr(cell) == (from & 0xFF)) cell = MakeCell(CellChar(cell), static_cast<std::uint8_t>(to));
  }
  RestoreRegion(top, left, bottom, right, cells);
  ShowMouse();
}

void SetMonochromeSwitch(bool on) { MonochromeSwitchFlag() = on; }
bool MonochromeSwitch() { return MonochromeSwitchFlag(); }

bool HasMonochromeSwitch(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i] ? argv[i] : "";
    std::string upper = UpperCase(arg);
    // Any argument containing /X in either case counts, even inside a longer argument.
    if (upper.find("/X") != std::string::npos) return true;
  }
  return false;
}

}  // namespace kelvo
