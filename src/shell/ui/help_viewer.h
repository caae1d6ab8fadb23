// The help viewer: shows a page of the help file KELVO.HLP in a window,
// lets the user move a cursor onto a link with Tab, Shift-Tab, the arrow
// keys or the mouse and follow it with Enter or a click, and closes with
// Esc. In paint-only mode it paints the page without a window and returns
// at once (the exit page).
#pragma once

#include <string>
#include <string_view>

namespace kelvo {

// Pages the program shows.
namespace help_page {
constexpr int kEntryForms = 1, kMainMenu = 2, kReportMenu = 3, kFileUtilityMenu = 4, kReportScreens = 5,
              kConfiguration = 9, kPrinters = 10, kFileUtilities = 12, kExitPage = 13;
}  // namespace help_page

// Shows `page` of the help file `file_name` (found through
// SupportFilePath). top and left 0 centre the page; a page that would run
// past row 25 or column 80 is moved up or left. Returns the page shown last
// (the target of the last link followed). A missing file shows "Help file
// not found"; a damaged file "Help file is damaged"; a page the file does
// not hold "Help page not found".
int ShowHelp(std::string_view file_name, int page, int top = 0, int left = 0, bool paint_only = false);

// The attribute map of the last ShowHelp call: 256 characters, entry a the
// attribute that attribute code a of the page text is shown in.
const std::string& HelpAttributeMap();

}  // namespace kelvo
