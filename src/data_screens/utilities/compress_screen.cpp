/*
 * Compresses every entry table after the shared opening screen and free-space check. It stops at
 * the first table whose CompressTable returns a nonzero code. It then shows the failure box or the
 * success tones, and leaves the code in the error cell (0 on success).
 */
#include "data_screens/utilities/compress_screen.h"

#include "core/error_cell.h"
#include "data_screens/utilities/utility_screen.h"
#include "datastore/catalogue.h"
#include "datastore/compress.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

const UtilityTexts kCompressTexts = {
    "File Compression Utility",
    {"This utility will remove deleted records from your", "data files. This utility may take some time to run",
     "to completion and is best run after hours. It is", "not possible to interrupt this utility once started."},
    "Utility Menu ",
    "Insufficient disk space for compression",
    "An error occurred during file compression.",
    "Please re-index your data files. See ",
};

}  // namespace

void CompressDataFiles() {
  // Esc returns quietly; a failed space check has already shown its refusal and set 200.
  if (!RunUtilityOpeningScreen(kCompressTexts)) return;
  if (!EnoughSpaceForUtility(kCompressTexts)) return;
  OpenNotice(MessageText(msg::kUpdating));
  int code = 0;
  for (int table : kEntryTables) {
    code = CompressTable(table);
    // Tables after a failing one are left uncompressed.
    if (code != 0) break;
  }
  CloseNotice();
  if (code != 0) {
    ShowUtilityFailure(kCompressTexts);
  } else {
    SoundUtilitySuccess();
  }
  SetError(code);
}

}  // namespace kelvo
