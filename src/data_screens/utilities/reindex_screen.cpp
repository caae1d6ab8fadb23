/*
 * Rebuilds the indexes of every entry table after the shared opening screen and free-space check.
 * It stops at the first table whose ReindexTable returns a nonzero code. It then shows the failure
 * box or the success tones, and leaves that code, or 0, in the error cell.
 */
#include "data_screens/utilities/reindex_screen.h"

#include "core/error_cell.h"
#include "data_screens/utilities/utility_screen.h"
#include "datastore/catalogue.h"
#include "datastore/reindex.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

const UtilityTexts kReindexTexts = {
    "File Reindexing Utility",
    {"This utility will create new indexes for your data", "files. This utility may take some time to run to",
     "completion and is best run after hours. It is not", "possible to interrupt this utility once started."},
    "Utility Menu",
    "Insufficient disk space for reindexing",
    "An error occurred during file reindexing.",
    "Please compress your data files. See ",
};

}  // namespace

void ReindexDataFiles() {
  if (!RunUtilityOpeningScreen(kReindexTexts)) return;
  // Esc returns quietly; a refused space check has already shown its message and set 200.
  if (!EnoughSpaceForUtility(kReindexTexts)) return;
  OpenNotice(MessageText(msg::kUpdating));
  int code = 0;
  for (int table : kEntryTables) {
    code = ReindexTable(table);
    // Tables after a failing one are not reindexed.
    if (code != 0) break;
  }
  CloseNotice();
  if (code != 0) {
    ShowUtilityFailure(kReindexTexts);
  } else {
    SoundUtilitySuccess();
  }
  SetError(code);
}

}  // namespace kelvo
