#include "datastore/compress.h"

#include <string>

#include "core/error_cell.h"
#include "core/file_services.h"
#include "datastore/catalogue.h"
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
// table. The index must reach every live record of the old table exactly
// once: a damaged or stale index would otherwise lose records, so any
// disagreement fails the table (and the old files come back).
int CopyFromOldFiles(int table, int old_table, int old_index) {
  double live = 0;
  if (int code = CountLiveRecords(old_table, live)) return code;
  double copied = 0;
  double record_number = 0;
  std::string record;
  int move = DbIndexMove(old_index, {}, record_number, kMoveFirst);
  while (move == 0) {
    if (int code = DbReadRecord(old_table, record_number, record)) return code;
    if (record.empty() || record[0] == '*') return dberr::kBadIndex;
    AppendRecord(table, record);
    if (IsError()) return ErrorCode();
    ++copied;
    move = DbIndexMove(old_index, {}, record_number, kMoveNext);
  }
  if (move != dberr::kIndexEnd) return move;
  return copied == live ? 0 : dberr::kBadIndex;
}

int CompressIntoNewFiles(int table) {
  if (int code = OpenTable(table, NewIndexContents::kEmpty)) return code;
  int old_table = 0, old_index = 0, key_length = 0;
  int code = DbOpen(old_table, OldFileName(TableFileName(table)), kDbReadOnly);
  if (code == 0)
    code = DbIndexOpen(old_index, OldFileName(IndexFileName(table, 1)), kDbReadOnly, false, {},
                       key_length, kDbIndexOpenExisting);
  if (code == 0) code = CopyFromOldFiles(table, old_table, old_index);
  int close_code = CloseAllTables();
  if (old_index != 0) DbIndexClose(old_index);
  if (old_table != 0) DbClose(old_table);
  return code != 0 ? code : close_code;
}

}  // namespace

int CompressTable(int table) {
  SetAside old_files;
  if (!old_files.Add(TableFileName(table))) return ErrorCode();
  for (int index = 1; index <= IndexCount(table); ++index) {
    if (!old_files.Add(IndexFileName(table, index))) {
      int code = ErrorCode();
      old_files.PutBack();
      SetError(code);
      return code;
    }
  }
  int code = CompressIntoNewFiles(table);
  if (code != 0) {
    old_files.PutBack();  // replaces the new files
    SetError(code);
    return code;
  }
  old_files.Discard();
  SetError(0);
  return 0;
}

}  // namespace kelvo
