// A report's text laid out on Letter pages as PDF, through cairo's PDF
// surface: the pages the text's form feeds make (a page longer than the
// sheet, as labels are, is continued on the next), each line in a
// monospace font (DejaVu Sans Mono, found by fontconfig, embedded by
// cairo). 132-column reports are set on landscape pages.
#pragma once

#include <string>
#include <string_view>

namespace kelvo::cli {

// Writes the PDF of the report text (code page 437, CR LF lines, form
// feeds) to the handle. An empty text when written, else what failed.
std::string WritePdfPages(std::string_view report_text, int width, int page_length, int handle);

}  // namespace kelvo::cli
