#include "datastore/reindex.h"

#include <string>
#include <vector>

#include "core/error_cell.h"
#include "core/file_services.h"
#include "datastore/catalogue.h"
#include "datastore/db/dbase.h"
#include "datastore/record_ops.h"
#include "datastore/set_aside.h"

namespace kelvo {
namespace {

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

}  // namespace kelvo
