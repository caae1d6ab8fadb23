// The data side of start-up: the catalogue, the data files, the first-run
// configuration and the report settings.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kelvo {

struct DataStartup {
  bool ok = false;
  std::string message;  // a console line to print, when not ok
  // What the recovery of the data files did (repairs after a crash, an
  // interrupted utility finished or undone, keys two records share).
  std::vector<std::string> notes;
  // Said on the screen before the main menu (a copy that works read-only).
  std::string warning;
};

// The screens' start: the console lines go to the screen.
DataStartup PrepareDataFiles();
// The same data work for a run without the screens (the command line):
// `say` gets each console line (what recovery did, the creation notice).
DataStartup PrepareDataFiles(const std::function<void(const std::string&)>& say);

// Opens the entry tables; before the first table the run creates, writes
// "Creating data files, please wait..." to the console.
int OpenDataFilesWithNotice();

// True when the configuration table holds no record (the first run). The
// tables are closed afterwards and the error cell is clear.
bool ConfigurationMissing();

}  // namespace kelvo
