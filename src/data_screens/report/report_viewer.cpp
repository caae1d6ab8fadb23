/*
 * Shows a text file in a screen window without reading it all into memory, scrolling by line with
 * the arrow, page, Home and End keys and sideways by column. TextFileWindow keeps a
 * caller-supplied buffer over one stretch of the file and slides or refills it when a position
 * outside it is asked for. Browser moves the top-line position and draws rows through
 * TextFileWindow. Both keep their state in the caller's BrowseWindow, so that window must outlive
 * them. ViewReport saves the screen, browses the file "SCREEN" and restores the screen.
 */
#include "data_screens/report/report_viewer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/error_cell.h"
#include "core/file_services.h"
#include "screen/input.h"
#include "screen/video.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

constexpr std::string_view kViewerHelp = "Use the arrow keys, PgUp, PgDn, Home and End to browse. Press ESC to exit.";

// The file seen through the sliding buffer.
class TextFileWindow {
 public:
  TextFileWindow(int handle, std::int64_t size, BrowseWindow& w, std::span<char> buffer)
      : handle_(handle), size_(size), w_(w), buffer_(buffer) {}

  std::int64_t Size() const { return size_; }

  // The byte at a file position inside 0..size-1.
  char At(std::int64_t pos) {
    // Any position outside the loaded stretch triggers a reload first. The caller must keep pos
    // within 0..size-1, because no bound is checked here.
    if (pos < w_.buffer_position || pos >= w_.buffer_position + w_.valid_bytes) Load(pos);
    return buffer_[static_cast<std::size_t>(pos - w_.buffer_position)];
  }

  void LoadStart() {
    w_.buffer_position = 0;
    w_.valid_bytes = 0;
    Read(0, 0, std::min<std::int64_t>(Capacity(), size_));
  }

  // Start of the line after the one starting at `pos`; `size` when none.
  std::int64_t NextLineStart(std::int64_t pos) {
    for (std::int64_t p = pos; p < size_; ++p)
      if (At(p) == '\n') return p + 1;
    return size_;
  }
  // Start of the line that holds the byte before `pos` (pos > 0).
  std::int64_t LineStartBefore(std::int64_t pos) {
    // Starting at pos-2 skips the newline that ends the previous line: in "ab\ncd\n", from pos 3
    // the scan sees 'b', then 'a', and returns 0.
    for (std::int64_t p = pos - 2; p >= 0; --p)
      if (At(p) == '\n') return p + 1;
    return 0;
  }
  // A final newline is skipped the same way, so for "ab\ncd\n" (size 6) the last line starts at 3.
  std::int64_t LastLineStart() { return size_ == 0 ? 0 : LineStartBefore(size_); }

  // One window row built from the line at `pos`.
  std::string Row(std::int64_t pos, int width) {
    std::string row(static_cast<std::size_t>(width), '\0');
    std::int64_t column = 0;
    std::int64_t first = w_.horizontal_scroll;
    std::int64_t end = first + width;
    auto put = [&](char c) {
      if (column >= first && column < end) row[static_cast<std::size_t>(column - first)] = c;
      ++column;
    };
    // Columns count from the start of the line, not from the scroll, so tab stops hold when
    // scrolled: with tab width 8, "a\tb" puts b at column 8. Row cells past the line's end stay
    // NUL.
    for (std::int64_t p = pos; p < size_ && column < end; ++p) {
      char c = At(p);
      if (c == '\n' || c == '\r') break;
      if (c == '\t') {
        int tab = std::max(1, w_.tab_width);
        do put(' ');
        while (column % tab != 0 && column < end);
      } else {
        put(c);
      }
    }
    return row;
  }

 private:
  std::int64_t Capacity() const { return static_cast<std::int64_t>(buffer_.size()); }
  std::int64_t Half() const { return Capacity() / 2; }

  // Reads `count` bytes at file position `pos` into the buffer at `offset`.
  void Read(std::int64_t pos, std::int64_t offset, std::int64_t count) {
    if (count <= 0) return;
    SeekHandle(handle_, static_cast<std::int32_t>(pos));
    ReadHandle(handle_, buffer_.data() + offset, static_cast<std::size_t>(count));
    SetError(0);
  }

  void Load(std::int64_t pos) {
    std::int64_t end = w_.buffer_position + w_.valid_bytes;
    // Example with a 1000-byte buffer holding 1000..1999: a position in 2000..2499 moves
    // 1500..1999 to the front and reads up to 500 bytes from 2000, so the buffer then covers
    // 1500..2499.
    if (w_.valid_bytes == Capacity() && pos >= end && pos < end + Half()) {
      // Forward: the upper half moves down, the next half is read.
      std::memmove(buffer_.data(), buffer_.data() + Half(), static_cast<std::size_t>(Half()));
      w_.buffer_position += Half();
      std::int64_t count = std::min(Half(), size_ - (w_.buffer_position + Half()));
      Read(w_.buffer_position + Half(), Half(), count);
      w_.valid_bytes = Half() + count;
      return;
    }
    // This needs a valid lower half to move up and at least a half before it. The freed lower half
    // is then read from the half before, which leaves the buffer full.
    if (w_.valid_bytes >= Half() && w_.buffer_position >= Half() && pos < w_.buffer_position &&
        pos >= w_.buffer_position - Half()) {
      // Backward: the lower half moves up, the previous half is read.
      std::memmove(buffer_.data() + Half(), buffer_.data(), static_cast<std::size_t>(Half()));
      w_.buffer_position -= Half();
      Read(w_.buffer_position, 0, Half());
      w_.valid_bytes = Capacity();
      return;
    }
    // A jump: the buffer is filled around the position.
    std::int64_t start = std::max<std::int64_t>(0, pos - Half());
    // The start is aligned down to a half boundary: pos 1700 with halves of 500 gives 1200, then
    // 1000.
    start -= start % Half();
    w_.buffer_position = start;
    w_.valid_bytes = std::min(Capacity(), size_ - start);
    Read(start, 0, w_.valid_bytes);
  }

  int handle_;
  std::int64_t size_;
  BrowseWindow& w_;
  std::span<char> buffer_;
};

class Browser {
 public:
  Browser(TextFileWindow& file, BrowseWindow& w) : file_(file), w_(w) {}

  int Height() const { return std::max(1, w_.bottom - w_.top + 1); }
  int Width() const { return std::max(1, w_.right - w_.left + 1); }

  bool Down() {
    std::int64_t next = file_.NextLineStart(w_.top_line_position);
    if (next >= file_.Size()) return false;
    w_.top_line_position = next;
    return true;
  }
  bool Up() {
    if (w_.top_line_position <= 0) return false;
    w_.top_line_position = file_.LineStartBefore(w_.top_line_position);
    return true;
  }
  void Home() {
    w_.top_line_position = 0;
    w_.horizontal_scroll = 0;
  }
  // The last line (found from the end of the file, not by stepping through
  // it), then up by the window height minus 2.
  void End() {
    w_.top_line_position = file_.LastLineStart();
    for (int i = 0; i < Height() - 2; ++i) Up();
  }

  void Handle(int key) {
    switch (key) {
      case key::kHome:
        Home();
        break;
      case key::kUp:
        Up();
        break;
      case key::kDown:
        Down();
        break;
      case key::kPgUp:
        for (int i = 0; i < Height(); ++i) Up();
        break;
      case key::kPgDn: {
        bool end = false;
        // Going Height+2 lines down and then 2 back up advances one page (24 lines for a 24-row
        // window) while checking that lines remain below. Reaching the end falls back to End().
        for (int i = 0; i < Height() + 2 && !end; ++i) end = !Down();
        if (end) {
          End();
        } else {
          Up();
          Up();
        }
        break;
      }
      case key::kEnd:
        End();
        break;
      case key::kLeft:
        w_.horizontal_scroll = std::max(0, w_.horizontal_scroll - 1);
        break;
      case key::kRight:
        ++w_.horizontal_scroll;
        break;
      default:
        return;
    }
  }

  void Draw() {
    HideMouse();
    std::int64_t pos = w_.top_line_position;
    for (int r = 0; r < Height(); ++r) {
      std::string row(static_cast<std::size_t>(Width()), '\0');
      if (pos < file_.Size()) {
        row = file_.Row(pos, Width());
        pos = file_.NextLineStart(pos);
      }
      PrintAt(row, w_.top + r, w_.left, w_.attr);
    }
    ShowMouse();
  }

 private:
  TextFileWindow& file_;
  BrowseWindow& w_;
};

}  // namespace

void BrowseTextFile(std::string_view file_name, int key, int mode, BrowseWindow& window, std::span<char> buffer) {
  // A buffer under 2 bytes would give a half of 0, which Load takes a remainder by.
  if (!FileExists(file_name) || buffer.size() < 2) return;
  std::int32_t size = FileSize(file_name);
  int handle = OpenHandle(file_name);
  if (handle < 0 || size < 0) {
    SetError(0);
    return;
  }
  window.horizontal_scroll = std::max(0, window.horizontal_scroll);
  // Each call starts at the top of the file. The horizontal scroll is kept from the caller and
  // only clamped at 0.
  window.top_line_position = 0;
  TextFileWindow file(handle, size, window, buffer);
  file.LoadStart();
  Browser browser(file, window);
  if (key != 0) browser.Handle(key);
  browser.Draw();
  // With a nonzero mode the file is drawn once, after the optional key, and no keys are read.
  while (mode == 0) {
    int row = 0, col = 0;
    int k = GetKeyOrClick(row, col);
    if (k == key::kEsc) break;
    // Empty keys and mouse clicks are ignored, and the returned row and column go unused.
    if (k == 0 || k >= key::kLeftButton) continue;
    browser.Handle(k);
    browser.Draw();
  }
  CloseHandle(handle);
  SetError(0);
}

void ViewReport() {
  HideCursor();
  HideMouse();
  // The whole 25 by 80 screen is saved, because the window covers rows 1..24 and the help line
  // covers row 25.
  RegionBuffer screen = SaveRegion(1, 1, 25, 80);
  PaintAttr(25, 1, 25, 80, 79);
  PrintAt(kViewerHelp, 25, 4, 79);
  BrowseWindow window;
  window.attr = 7;
  window.top = 1;
  window.left = 1;
  window.bottom = 24;
  window.right = 80;
  window.tab_width = 8;
  std::vector<char> buffer(kBrowseBufferBytes);
  // "SCREEN" is the file name ReportDevice gives when no printer port is set.
  BrowseTextFile("SCREEN", 0, 0, window, buffer);
  RestoreRegion(1, 1, 25, 80, screen);
  ShowClock(false);
  ShowCursor();
  ShowMouse();
}

}  // namespace kelvo
