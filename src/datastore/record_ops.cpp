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

// Puts back the keys of indexes [0, done) after an update that could not
// be completed: each index loses the new key and gets the old one again.
void RestoreKeys(TableState& state, const std::vector<std::string>& old_keys,
                 const std::vector<std::string>& new_keys, int done) {
  for (int slot = 0; slot < done; ++slot) {
    int handle = state.indexes[slot].handle;
    DbKeyDelete(handle, new_keys[slot], state.record_number);
    DbKeyAdd(handle, old_keys[slot], state.record_number);
  }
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

void AppendRecord(int table, std::string_view record) {
  TableState& state = TableAt(table);
  double record_number = 0;
  int code = DbWriteRecord(state.handle, record_number, record);
  if (code != 0) {
    SetError(code);
    return;
  }
  state.record_number = record_number;
  for (int slot = 0; slot < state.index_count; ++slot) state.indexes[slot].current_key.clear();

  for (int index = 1; index <= state.index_count; ++index) {
    std::string key = BuildKey(table, index, record);
    code = ErrorCode();
    if (code == 0) code = DbKeyAdd(state.indexes[index - 1].handle, key, record_number);
    if (code != 0) break;
    state.indexes[index - 1].current_key = key;
  }
  if (code != 0) {
    // The record stays in the table marked deleted and without keys (its
    // keys in the earlier indexes are the current keys, which deletion
    // removes), so every index agrees with the table. A duplicate is the
    // expected answer; any other code is reported as it came.
    DeleteRecord(table, record);
    SetError(code);
    return;
  }
  SetError(0);
}

void UpdateRecord(int table, std::string_view record) {
  TableState& state = TableAt(table);
  if (state.record_number <= 0) {  // no current record to change
    SetError(dberr::kBadRecordNumber);
    return;
  }
  std::vector<std::string> old_keys(static_cast<std::size_t>(state.index_count));
  std::vector<std::string> new_keys(static_cast<std::size_t>(state.index_count));
  for (int slot = 0; slot < state.index_count; ++slot) {
    IndexState& index = state.indexes[slot];
    new_keys[slot] = BuildKey(table, slot + 1, record);
    int code = ErrorCode();
    old_keys[slot] = CurrentKeyOf(index);
    if (code == 0) code = DbKeyDelete(index.handle, old_keys[slot], state.record_number);
    if (code != 0) {
      RestoreKeys(state, old_keys, new_keys, slot);
      SetError(code);
      return;
    }
    code = DbKeyAdd(index.handle, new_keys[slot], state.record_number);
    if (code != 0) {
      // This index gets its old key back, and so does every index already
      // changed, so that all of them keep agreeing with the record on disk.
      DbKeyAdd(index.handle, old_keys[slot], state.record_number);
      RestoreKeys(state, old_keys, new_keys, slot);
      SetError(code);
      return;
    }
  }
  double record_number = state.record_number;
  int code = DbWriteRecord(state.handle, record_number, record);
  if (code != 0) {
    RestoreKeys(state, old_keys, new_keys, state.index_count);
    SetError(code);
    return;
  }
  SetError(0);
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
  double record_number = state.record_number;
  int code = DbWriteRecord(state.handle, record_number, marked);
  if (code != 0) {
    SetError(code);
    return;
  }
  for (int slot = 0; slot < state.index_count; ++slot) {
    IndexState& index = state.indexes[slot];
    if (!index.current_key.empty())
      DbKeyDelete(index.handle, CurrentKeyOf(index), state.record_number);
    index.current_key.clear();
  }
  SetError(0);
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
