#include "datastore/compress.h"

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

int CountLiveRecords(int table_handle, double& live) {
  live = 0;
  double count = 0;
  if (int code = DbRecordCount(table_handle, count)) return code;
  std::string record;
  for (double n = 1; n <= count; ++n) {
    if (int code = DbReadRecord(table_handle, n, record)) return code;
    if (!record.empty() && record[0] != '*') ++live;
  }
  return 0;
}

// Walks the old first index and appends each record it reaches to the new
// table, then builds every new index at once from the copied records (as
// the reindex utility does): one sorted pass per index instead of a tree
// insert per key. The index must reach every live record of the old table
// exactly once: a damaged or stale index would otherwise lose records, so
// any disagreement fails the table (and the old files come back); a unique
// key shared by two records fails it too.
int CopyFromOldFiles(int table, int old_table, int old_index) {
  double live = 0;
  if (int code = CountLiveRecords(old_table, live)) return code;
  const int new_table = TableHandle(table);
  double copied = 0;
  double record_number = 0;
  std::string record;
  int move = DbIndexMove(old_index, {}, record_number, kMoveFirst);
  while (move == 0) {
    if (int code = DbReadRecord(old_table, record_number, record)) return code;
    if (record.empty() || record[0] == '*') return dberr::kBadIndex;
    double appended = 0;
    if (int code = DbWriteRecord(new_table, appended, record)) return code;
    ++copied;
    move = DbIndexMove(old_index, {}, record_number, kMoveNext);
  }
  if (move != dberr::kIndexEnd) return move;
  if (copied != live) return dberr::kBadIndex;
  std::vector<int> handles;
  std::vector<DbKeyFields> keys;
  for (int index = 1; index <= IndexCount(table); ++index) {
    handles.push_back(IndexHandle(table, index));
    keys.push_back(DbKeyFields{IndexAt(table, index).key_fields, true});
  }
  return DbReindex(new_table, handles, keys, true);
}

// Builds the compressed table and its indexes under temporary names from
// the table in place (read only), and makes them durable.
int CompressIntoNewFiles(int table) {
  const std::string name = TableFileName(table);
  const std::string index_name = IndexFileName(table, 1);
  std::vector<std::string> names{name};
  for (int index = 1; index <= IndexCount(table); ++index) names.push_back(IndexFileName(table, index));
  for (const std::string& n : names) RemoveIfPresent(TemporaryFileName(n));
  TableAt(table).file_name = TemporaryFileName(name);
  for (int index = 1; index <= IndexCount(table); ++index)
    IndexAt(table, index).file_name = TemporaryFileName(names[std::size_t(index)]);
  int code = OpenTable(table, NewIndexContents::kEmpty);
  int old_table = 0, old_index = 0, key_length = 0;
  if (code == 0) code = DbOpen(old_table, name, kDbReadOnly);
  if (code == 0) code = DbIndexOpen(old_index, index_name, kDbReadOnly, false, {}, key_length, kDbIndexOpenExisting);
  {
    BulkWork bulk;
    if (code == 0) code = CopyFromOldFiles(table, old_table, old_index);
    if (code == 0) code = bulk.Finish();
  }
  int close_code = CloseAllTables();
  if (old_index != 0) DbIndexClose(old_index);
  if (old_table != 0) DbClose(old_table);
  TableAt(table).file_name = name;
  for (int index = 1; index <= IndexCount(table); ++index) IndexAt(table, index).file_name = names[std::size_t(index)];
  return code != 0 ? code : close_code;
}

}  // namespace

int CompressTable(int table) {
  std::vector<std::string> lines;
  bool rebuild = false;
  if (int code = RecoverUtilityFiles(table, lines, rebuild)) {
    SetError(code);
    return code;
  }
  const std::string name = TableFileName(table);
  int code = CompressIntoNewFiles(table);
  if (code != 0) {
    // The table and its indexes in place were only read: nothing to undo.
    RemoveIfPresent(TemporaryFileName(name));
    for (int index = 1; index <= IndexCount(table); ++index)
      RemoveIfPresent(TemporaryFileName(IndexFileName(table, index)));
    SetError(code);
    return code;
  }
  // The new files are complete and durable. Setting the old table aside
  // as ".OLD" marks that point: from it on, an interrupted run is finished
  // at the next start instead of undone.
  code = DbReplaceFile(name, OldFileName(name));
  for (int index = 1; index <= IndexCount(table) && code == 0; ++index) {
    const std::string& index_name = IndexFileName(table, index);
    code = DbReplaceFile(TemporaryFileName(index_name), index_name);
  }
  if (code == 0) code = DbReplaceFile(TemporaryFileName(name), name);
  if (code == 0) {
    RemoveIfPresent(OldFileName(name));
  } else {
    RecoverUtilityFiles(table, lines, rebuild);
  }
  SetError(code);
  return code;
}

}  // namespace kelvo
