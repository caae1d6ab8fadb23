#include "datastore/record_ops.h"

#include <vector>

#include "datastore/catalogue.h"
#include "datastore/db/dbase.h"
#include "core/error_cell.h"
#include "core/text.h"

namespace kelvo {
namespace {

// The first key-length characters of an index's current key.
std::string CurrentKeyOf(const IndexState& index) {
  return index.current_key.substr(0, static_cast<std::size_t>(index.key_length));
}

int Move(int table, int move_code, std::string_view key = {}) {
  TableState& state = TableAt(table);
  if (!IsIndexNumber(table, state.current_index)) return dberr::kBadArgument;
  double record_number = 0;
  int code = DbIndexMove(IndexHandle(table, state.current_index), key, record_number, move_code);
  if (code == 0) state.record_number = record_number;
  return code;
}

}  // namespace

std::string BuildKey(int table, int index, std::string_view record) {
  if (!IsIndexNumber(table, index)) {
    SetError(dberr::kBadArgument);
    return {};
  }
  int code = 0;
  std::string key = KeyFromFields(TableHandle(table), IndexAt(table, index).key_fields, record, code);
  SetError(code);
  return key;
}

std::string BlankRecord(int table) {
  int length = 0;
  int code = DbInfo(TableHandle(table), length);
  SetError(code);
  if (code != 0) return {};
  return std::string(static_cast<std::size_t>(length), ' ');
}

std::string RecordWithField(int table, int field, std::string_view value) {
  std::string record = BlankRecord(table);
  if (IsError()) return record;
  std::string name, type;
  int width = 0, decimals = 0;
  int code = DbFieldInfo(TableHandle(table), field, name, type, width, decimals);
  if (code == 0)
    code = DbPutField(TableHandle(table), field, name, PadRight(value, static_cast<std::size_t>(width)),
                      record);
  SetError(code);
  return record;
}

int TableHandle(int table) { return TableAt(table).handle; }

std::string FieldText(int table, int field) {
  std::string record = ReadCurrent(table);
  if (IsError()) return {};
  std::string value;
  int code = DbGetField(TableHandle(table), field, {}, value, record);
  SetError(code);
  return code == 0 ? value : std::string{};
}

std::string ReadCurrent(int table) {
  TableState& state = TableAt(table);
  SetError(0);
  if (state.record_number == 0) return {};
  std::string record;
  int code = DbReadRecord(state.handle, state.record_number, record);
  if (code != 0) {
    SetError(code);
    return {};
  }
  for (int index = 1; index <= state.index_count; ++index) {
    std::string key = BuildKey(table, index, record);
    if (IsError()) return record;
    state.indexes[index - 1].current_key = key;
  }
  SetError(0);
  return record;
}

namespace {

int g_bulk_depth = 0;

// The end of one record operation: its index blocks written, then (unless
// bulk work is under way) every changed file synced.
int FinishOperation(int code) {
  if (code != 0) {
    DbAbortOperation();
    return code;
  }
  if (int end = DbEndOperation(); end != 0) return end;
  return g_bulk_depth > 0 ? 0 : DbSyncChanged();
}

// A unique index that already holds one of the record's keys.
int FindDuplicate(const TableState& state, const std::vector<std::string>& keys, bool& duplicate) {
  duplicate = false;
  for (int slot = 0; slot < state.index_count && !duplicate; ++slot) {
    if (!state.indexes[slot].unique) continue;
    if (int code = DbKeyExists(state.indexes[slot].handle, keys[slot], duplicate)) return code;
  }
  return 0;
}

}  // namespace

BulkWork::BulkWork() { ++g_bulk_depth; }

BulkWork::~BulkWork() {
  if (--g_bulk_depth == 0) DbSyncChanged();
}

int BulkWork::Finish() { return DbSyncChanged(); }

void AppendRecord(int table, std::string_view record) {
  TableState& state = TableAt(table);
  std::vector<std::string> keys(static_cast<std::size_t>(state.index_count));
  for (int index = 1; index <= state.index_count; ++index) {
    keys[index - 1] = BuildKey(table, index, record);
    if (IsError()) return;
  }
  bool duplicate = false;
  if (int code = FindDuplicate(state, keys, duplicate)) {
    SetError(code);
    return;
  }
  DbBeginOperation();
  double record_number = 0;
  if (duplicate) {
    // Refused: the record goes in marked deleted and into no index, so no
    // moment exists in which the table holds two live records of one
    // unique key.
    std::string marked(record);
    if (!marked.empty()) marked[0] = '*';
    int code = FinishOperation(DbWriteRecord(state.handle, record_number, marked));
    if (code == 0) {
      state.record_number = record_number;
      for (int slot = 0; slot < state.index_count; ++slot) state.indexes[slot].current_key.clear();
    }
    SetError(code != 0 ? code : dberr::kDuplicate);
    return;
  }
  int code = DbWriteRecord(state.handle, record_number, record);
  for (int slot = 0; slot < state.index_count && code == 0; ++slot) {
    code = DbKeyAdd(state.indexes[slot].handle, keys[slot], record_number);
  }
  code = FinishOperation(code);
  if (code != 0) {
    // Nothing of the record is stored: the table and every index are as
    // they were.
    SetError(code);
    return;
  }
  state.record_number = record_number;
  for (int slot = 0; slot < state.index_count; ++slot) state.indexes[slot].current_key = keys[slot];
  SetError(0);
}

void UpdateRecord(int table, std::string_view record) {
  TableState& state = TableAt(table);
  if (state.record_number <= 0) {  // no current record to change
    SetError(dberr::kBadRecordNumber);
    return;
  }
  std::vector<std::string> new_keys(static_cast<std::size_t>(state.index_count));
  for (int slot = 0; slot < state.index_count; ++slot) {
    new_keys[slot] = BuildKey(table, slot + 1, record);
    if (IsError()) return;
  }
  DbBeginOperation();
  int code = 0;
  for (int slot = 0; slot < state.index_count && code == 0; ++slot) {
    IndexState& index = state.indexes[slot];
    std::string old_key = CurrentKeyOf(index);
    code = DbKeyDelete(index.handle, old_key, state.record_number);
    if (code == 0) code = DbKeyAdd(index.handle, new_keys[slot], state.record_number);
  }
  double record_number = state.record_number;
  if (code == 0) code = DbWriteRecord(state.handle, record_number, record);
  // On any failure every index keeps its old key and the record its old
  // text, on disk and in memory.
  code = FinishOperation(code);
  if (code == 0) {
    for (int slot = 0; slot < state.index_count; ++slot) state.indexes[slot].current_key = new_keys[slot];
  }
  SetError(code);
}

void DeleteRecord(int table, std::string_view record) {
  TableState& state = TableAt(table);
  if (state.record_number <= 0) {  // no current record to delete
    SetError(dberr::kBadRecordNumber);
    return;
  }
  std::string marked(record);
  if (marked.empty()) {
    SetError(dberr::kWrongWidth);
    return;
  }
  marked[0] = '*';
  DbBeginOperation();
  double record_number = state.record_number;
  int code = DbWriteRecord(state.handle, record_number, marked);
  for (int slot = 0; slot < state.index_count && code == 0; ++slot) {
    IndexState& index = state.indexes[slot];
    if (!index.current_key.empty()) code = DbKeyDelete(index.handle, CurrentKeyOf(index), state.record_number);
  }
  code = FinishOperation(code);
  if (code == 0) {
    for (int slot = 0; slot < state.index_count; ++slot) state.indexes[slot].current_key.clear();
  }
  SetError(code);
}

void SeekRecord(int table, std::string_view record) {
  std::string key = TrimRight(BuildKey(table, CurrentIndex(table), record));
  if (IsError()) return;
  int code = Move(table, kMoveFind, key);
  if (code == dberr::kNoMatch) code = Move(table, kMoveNotBelow, key);
  if (code == dberr::kNoMatch || code == dberr::kIndexEnd) {
    GoBottom(table);
    return;
  }
  SetError(code);
}

void GoTop(int table) { SetError(Move(table, kMoveFirst)); }

void GoBottom(int table) { SetError(Move(table, kMoveLast)); }

void NextRecord(int table) {
  int code = Move(table, kMoveNext);
  if (code == dberr::kIndexEnd) {
    code = Move(table, kMoveLast);
    if (code == 0) code = dberr::kIndexEnd;
  }
  SetError(code);
}

void PreviousRecord(int table) {
  int code = Move(table, kMovePrevious);
  if (code == dberr::kIndexEnd) {
    code = Move(table, kMoveFirst);
    if (code == 0) code = dberr::kIndexEnd;
  }
  SetError(code);
}

}  // namespace kelvo
