// Start-up checks in their order: mouse, display, system version, file
// handles, support files, data files, first-run configuration, report
// settings.
#pragma once

#include <functional>
#include <string>

namespace kelvo {

struct StartupOutcome {
  bool go_on = false;      // enter the main loop
  int choice = 0;          // the item to highlight first
  bool exit_page = false;  // shut-down shows the exit page
};

// console_line prints a start-up message as a plain line (after an empty
// line) once the screen has been given back.
StartupOutcome RunStartup(const std::function<void(const std::string&)>& console_line);

// Closes every table still open; safe when none is.
void CloseDataFilesOnExit();

}  // namespace kelvo
