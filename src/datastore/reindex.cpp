#include "datastore/reindex.h"

#include <string>
#include <vector>

#include "core/error_cell.h"
#include "core/file_services.h"
#include "datastore/catalogue.h"
#include "datastore/data_recovery.h"
#include "datastore/db/dbase.h"
#include "datastore/record_ops.h"
#include "datastore/set_aside.h"

namespace kelvo {
namespace {

// Opens the table with its indexes made anew and empty, then builds all of
// them together from the live records and makes them durable.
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
  if (code == 0) code = DbSyncChanged();
  int close_code = CloseAllTables();
  return code != 0 ? code : close_code;
}

}  // namespace

int ReindexTable(int table) {
  std::vector<std::string> lines;
  bool rebuild = false;
  if (int code = RecoverUtilityFiles(table, lines, rebuild)) {
    SetError(code);
    return code;
  }
  // The new indexes are built under temporary names, the old ones staying
  // in place and in use until each new one is complete and durable; a kill
  // at any moment leaves every index either old or new, both agreeing with
  // the table, which reindexing never changes.
  std::vector<std::string> names;
  for (int index = 1; index <= IndexCount(table); ++index) {
    names.push_back(IndexFileName(table, index));
    IndexAt(table, index).file_name = TemporaryFileName(names.back());
    RemoveIfPresent(IndexAt(table, index).file_name);
  }
  int code = BuildNewIndexes(table);
  for (int index = 1; index <= IndexCount(table); ++index) IndexAt(table, index).file_name = names[index - 1];
  for (const std::string& name : names) {
    if (code == 0) code = DbReplaceFile(TemporaryFileName(name), name);
    RemoveIfPresent(TemporaryFileName(name));
  }
  SetError(code);
  return code;
}

}  // namespace kelvo
