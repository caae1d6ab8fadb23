#include "datastore/reindex.h"

#include <string>
#include <vector>

#include "datastore/catalogue.h"
#include "datastore/db/dbase.h"
#include "datastore/record_ops.h"
#include "datastore/utility_screen.h"
#include "screen/toolbox.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

const UtilityTexts kReindexTexts = {
    "File Reindexing Utility",
    {"This utility will create new indexes for your data",
     "files. This utility may take some time to run to",
     "completion and is best run after hours. It is not",
     "possible to interrupt this utility once started."},
    "Utility Menu",
    "Insufficient disk space for reindexing",
    "An error occurred during file reindexing.",
    "Please compress your data files. See ",
};

// Opens the table with its indexes made anew and empty, then builds all of
// them together from the live records.
int BuildNewIndexes(int table) {
  if (int code = OpenTable(table, NewIndexContents::kEmpty)) return code;
  const int table_handle = TableHandle(table);
  std::vector<int> handles;
  for (int index = 1; index <= IndexCount(table); ++index) handles.push_back(IndexHandle(table, index));
  // Each key is the upper-cased texts of its index's key fields, as
  // KeyFromFields makes it.
  std::vector<DbKeyFields> keys;
  for (int index = 1; index <= IndexCount(table); ++index) {
    keys.push_back(DbKeyFields{IndexAt(table, index).key_fields, true});
  }
  int code = DbReindex(table_handle, handles, keys, true);
  int close_code = CloseAllTables();
  return code != 0 ? code : close_code;
}

}  // namespace

int ReindexTable(int table) {
  SetAside old_files;
  for (int index = 1; index <= IndexCount(table); ++index) {
    const std::string& name = IndexFileName(table, index);
    if (!FileExists(name)) continue;  // nothing to keep; it is built anew
    if (!old_files.Add(name)) {
      int code = ErrorCode();
      old_files.PutBack();
      SetError(code);
      return code;
    }
  }
  int code = BuildNewIndexes(table);
  if (code != 0) {
    for (int index = 1; index <= IndexCount(table); ++index)
      RemoveIfPresent(IndexFileName(table, index));
    old_files.PutBack();
    SetError(code);
    return code;
  }
  old_files.Discard();
  SetError(0);
  return 0;
}

void ReindexDataFiles() {
  if (!RunUtilityOpeningScreen(kReindexTexts)) return;
  if (!EnoughSpaceForUtility(kReindexTexts)) return;
  OpenNotice(MessageText(msg::kUpdating));
  int code = 0;
  for (int table : kEntryTables) {
    code = ReindexTable(table);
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
