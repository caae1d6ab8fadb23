#include "datastore/record_ops.h"

#include <array>
#include <vector>

#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/db/dbase.h"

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
    code = DbPutField(TableHandle(table), field, name, PadRight(value, static_cast<std::size_t>(width)), record);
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

// Where each table stood when a save unit began.
struct TablePosition {
  int handle = 0;
  double record_number = 0;
  int current_index = 1;
  std::array<std::string, kMaxIndexes> current_keys;
};

struct Unit {
  bool open = false;
  int failure = 0;  // the first failing operation's code; everything is put back
  std::array<TablePosition, kTableCount> positions;
};

Unit g_unit;

void RememberPositions() {
  for (int table = 1; table <= kTableCount; ++table) {
    const TableState& state = TableAt(table);
    TablePosition& p = g_unit.positions[std::size_t(table - 1)];
    p.handle = state.handle;
    p.record_number = state.record_number;
    p.current_index = state.current_index;
    for (int slot = 0; slot < kMaxIndexes; ++slot)
      p.current_keys[std::size_t(slot)] = state.indexes[std::size_t(slot)].current_key;
  }
}

void RestorePositions() {
  for (int table = 1; table <= kTableCount; ++table) {
    TableState& state = TableAt(table);
    const TablePosition& p = g_unit.positions[std::size_t(table - 1)];
    if (state.handle != p.handle) continue;
    state.record_number = p.record_number;
    state.current_index = p.current_index;
    for (int slot = 0; slot < kMaxIndexes; ++slot)
      state.indexes[std::size_t(slot)].current_key = p.current_keys[std::size_t(slot)];
  }
}

// A record operation inside a unit that has failed changes nothing.
bool UnitRefuses() {
  if (!g_unit.open || g_unit.failure == 0) return false;
  SetError(g_unit.failure);
  return true;
}

// The end of one record operation: its index blocks written, then (unless
// bulk work is under way) every changed file synced. Inside a save unit
// the unit's end does both, and a failure puts back the whole unit.
int FinishOperation(int code) {
  if (code == 0)
    code = DbEndOperation();
  else
    DbAbortOperation();
  if (code != 0) {
    if (g_unit.open && g_unit.failure == 0) g_unit.failure = code;
    return code;
  }
  if (g_unit.open) return 0;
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

SaveUnit::SaveUnit() {
  g_unit = Unit{};
  g_unit.open = true;
  RememberPositions();
  g_unit.failure = DbBeginLoggedSave(kSaveLogFileName);
  DbBeginOperation();
}

SaveUnit::~SaveUnit() { Abandon(); }

int SaveUnit::Finish() {
  if (!open_) return 0;
  open_ = false;
  int code = g_unit.failure;
  // The end of the unit's outermost operation is the save log's commit
  // point; a failure before it has put everything back.
  if (code == 0) code = DbEndOperation();
  if (code != 0) {
    DbAbortOperation();
    RestorePositions();
  }
  DbEndLoggedSave();
  g_unit = Unit{};
  return code;
}

void SaveUnit::Abandon() {
  if (!open_) return;
  open_ = false;
  DbAbortOperation();
  RestorePositions();
  DbEndLoggedSave();
  g_unit = Unit{};
}

std::uint64_t OtherCopiesSaves() { return DbOtherCopiesSaves(); }

bool IsWriteFailure(int code) {
  switch (code) {
    case dberr::kDiskFull:  // a full disk
    case 25:                // write fault
    case 64:                // write-protected
    case 75:                // access denied
    case 86:                // general failure of the device
    case 127:               // any other failing system call
    case dberr::kLockFileReplaced:
    case dberr::kReadOnlyCopy:
    case dberr::kWaitGivenUp:
      return true;
    default:
      return false;
  }
}

BulkWork::BulkWork() { ++g_bulk_depth; }

BulkWork::~BulkWork() {
  if (--g_bulk_depth == 0) DbSyncChanged();
}

int BulkWork::Finish() { return DbSyncChanged(); }

void AppendRecord(int table, std::string_view record) {
  if (UnitRefuses()) return;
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
  if (UnitRefuses()) return;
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
  // A new key that another record holds in a unique index is refused
  // before anything is touched.
  for (int slot = 0; slot < state.index_count; ++slot) {
    const IndexState& index = state.indexes[slot];
    if (!index.unique) continue;
    std::string new_key = new_keys[slot].substr(0, static_cast<std::size_t>(index.key_length));
    if (new_key == CurrentKeyOf(index)) continue;
    bool taken = false;
    if (int code = DbKeyExists(index.handle, new_keys[slot], taken)) {
      SetError(code);
      return;
    }
    if (taken) {
      SetError(dberr::kDuplicate);
      return;
    }
  }
  DbBeginOperation();
  int code = 0;
  for (int slot = 0; slot < state.index_count && code == 0; ++slot) {
    IndexState& index = state.indexes[slot];
    std::string old_key = CurrentKeyOf(index);
    if (old_key == new_keys[slot]) continue;  // the entry stays as it is (a level moved, say)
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
  if (UnitRefuses()) return;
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

void ReadNextRecords(int table, int most, std::vector<std::uint32_t>& numbers, std::string& records) {
  TableState& state = TableAt(table);
  if (!IsIndexNumber(table, state.current_index)) {
    SetError(dberr::kBadArgument);
    return;
  }
  int code = DbIndexReadNext(IndexHandle(table, state.current_index), state.handle, most, numbers, records);
  if (code == 0 && !numbers.empty()) state.record_number = numbers.back();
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
