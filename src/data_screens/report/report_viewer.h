// The report viewer: a read-only window over a text file of any size,
// moved by the arrow keys, PgUp, PgDn, Home and End, with tabs expanded,
// horizontal scrolling and every other character (form feeds too) shown as
// its character cell. The file is read through a fixed buffer of 32,768
// bytes that slides by halves, so memory does not grow with the file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kelvo {

constexpr std::size_t kBrowseBufferBytes = 32768;

// The window block: the caller fills the attribute, the rectangle and the
// tab width; the rest are the viewer's working values.
struct BrowseWindow {
  int attr = 7;
  int top = 1, left = 1, bottom = 24, right = 80;
  int tab_width = 8;
  // Working values.
  int horizontal_scroll = 0;
  std::int64_t top_line_position = 0;  // file position of the top line
  std::int64_t buffer_position = 0;    // file position of buffer byte 0
  std::int64_t valid_bytes = 0;        // bytes of the buffer read from the file
};

// Shows the file in the window. `key`, when not 0, is handled first as if
// typed. Mode 0 runs until Esc; any other mode handles `key`, draws and
// returns. The file is closed on return. A missing file returns at once.
// The buffer must hold kBrowseBufferBytes bytes.
void BrowseTextFile(std::string_view file_name, int key, int mode, BrowseWindow& window, std::span<char> buffer);

// Shows the file "SCREEN" on the whole screen with a line of key help in
// row 25, and puts the screen back afterwards.
void ViewReport();

}  // namespace kelvo
