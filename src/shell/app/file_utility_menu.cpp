#include "shell/app/file_utility_menu.h"

#include <array>

#include "data_screens/utilities/archive_screens.h"
#include "data_screens/utilities/compress_screen.h"
#include "data_screens/utilities/reindex_screen.h"
#include "datastore/data_lock.h"
#include "shell/ui/help_viewer.h"
#include "shell/ui/menu_screen.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

// The utilities rewrite whole files: they run only while no other copy of
// the program works in the directory, and no copy starts while they run.
template <void (*kTool)()>
int Run() {
  DirectoryAlone alone;
  if (!alone.held()) {
    PressAnyKey(DirectoryAlone::RefusalText());
    return 0;
  }
  kTool();
  return 0;
}

// Item texts are exactly 26 characters.
constexpr std::array<MenuItem, 4> kTools = {{
    {"   Archive Data to Disk   ", 3, Run<ArchiveData>},
    {" Unarchive Data from Disk ", 1, Run<RestoreData>},
    {"   Compress Data Files    ", 3, Run<CompressDataFiles>},
    {"   Re-Index Data Files    ", 3, Run<ReindexDataFiles>},
}};

constexpr MenuScreen kFileUtilityMenu = {
    .title = "File Utility Menu",
    .title_col = 32,
    .instructions = {"Select an option by using the arrow keys to highlight your",
                     "choice and pressing ENTER, by pressing the letter in high",
                     "intensity of the command of your choice, or by clicking", "the mouse on a command."},
    .instructions_row = 17,
    .esc_caption = "Main Menu",
    .help_page = help_page::kFileUtilityMenu,
    .base_row = 5,
    .base_col = 26,
    .row_gap = 2,
    .columns = 1,
    .column_gap = 0,
    .items = kTools,
};

// The tool chosen at the previous visit, kept for the whole run.
int g_last_tool = 1;

}  // namespace

void FileUtilityMenu() { RunSubmenu(kFileUtilityMenu, g_last_tool); }

void ResetFileUtilityMenu() { g_last_tool = 1; }

}  // namespace kelvo
