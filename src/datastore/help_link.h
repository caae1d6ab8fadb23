// The data-store screens show help pages through the help viewer, which
// sits above them in the program; the program connects it here at start-up.
// Until then a help request does nothing.
#pragma once

#include <functional>
#include <string_view>

namespace kelvo {

using HelpViewer = std::function<void(std::string_view help_file, int page)>;

void SetHelpViewer(HelpViewer viewer);
// Shows a page of a help file through the connected viewer.
void ShowHelpFor(std::string_view help_file, int page);

}  // namespace kelvo
