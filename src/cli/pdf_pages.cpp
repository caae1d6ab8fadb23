#include "cli/pdf_pages.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "core/cp437.h"
#include "platform/signals.h"

namespace kelvo::cli {
namespace {

// Letter in points; half an inch of margin all round.
constexpr double kLetterShort = 612, kLetterLong = 792, kMargin = 36;
constexpr const char* kFont = "DejaVu Sans Mono";

using Page = std::vector<std::string>;

// The text's pages: split at form feeds, lines at LF (CR dropped); a page
// with more lines than the sheet holds goes on over several sheets.
std::vector<Page> Pages(std::string_view text, std::size_t lines_per_sheet) {
  std::vector<Page> pages(1);
  std::string line;
  auto end_line = [&] {
    if (pages.back().size() == lines_per_sheet) pages.emplace_back();
    pages.back().push_back(Cp437ToUtf8(line));
    line.clear();
  };
  for (char c : text) {
    if (c == '\n') {
      end_line();
    } else if (c == '\f') {
      if (!line.empty()) end_line();
      pages.emplace_back();
    } else if (c != '\r') {
      line.push_back(c);
    }
  }
  if (!line.empty()) end_line();
  // The form feed that ends a report leaves no empty sheet behind it.
  while (pages.size() > 1 && pages.back().empty()) pages.pop_back();
  return pages;
}

cairo_status_t WriteToHandle(void* closure, const unsigned char* data, unsigned int length) {
  const int handle = *static_cast<int*>(closure);
  while (length > 0) {
    const ssize_t n = ::write(handle, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += n;
    length -= static_cast<unsigned int>(n);
  }
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string WritePdfPages(std::string_view report_text, int width, int page_length, int handle) {
  const bool landscape = width > 80;
  const double sheet_w = landscape ? kLetterLong : kLetterShort;
  const double sheet_h = landscape ? kLetterShort : kLetterLong;
  const std::size_t lines = static_cast<std::size_t>(std::max(page_length, 6));
  const std::vector<Page> pages = Pages(report_text, lines);

  int out = handle;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(WriteToHandle, &out, sheet_w, sheet_h);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "KELVO");
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  // The size at which `width` characters fill the line and the page's
  // lines fill the sheet, whichever is smaller.
  cairo_set_font_size(cr, 10);
  cairo_text_extents_t em{};
  cairo_text_extents(cr, "M", &em);
  const double advance = em.x_advance > 0 ? em.x_advance : 6;
  const double by_width = 10 * (sheet_w - 2 * kMargin) / (advance * std::max(width, 1));
  const double by_height = (sheet_h - 2 * kMargin) / (static_cast<double>(lines) * 1.15);
  const double size = std::min(by_width, by_height);
  const double leading = size * 1.15;
  cairo_set_font_size(cr, size);
  cairo_font_extents_t font{};
  cairo_font_extents(cr, &font);
  bool halted = false;
  for (const Page& page : pages) {
    // A request to end the program halts between two pages.
    if (ShutdownRequested()) {
      halted = true;
      break;
    }
    double y = kMargin + font.ascent;
    for (const std::string& line : page) {
      cairo_move_to(cr, kMargin, y);
      cairo_show_text(cr, line.c_str());
      y += leading;
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  // The font caches cairo and fontconfig keep for the process are let go:
  // the command writes one PDF, and a leak checker then sees no memory
  // still held.
  cairo_debug_reset_static_data();
  FcFini();
  if (halted || ShutdownRequested()) return "halted";
  if (status != CAIRO_STATUS_SUCCESS) return std::string("PDF: ") + cairo_status_to_string(status);
  return {};
}

}  // namespace kelvo::cli
