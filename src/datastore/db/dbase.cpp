// The handle-based operations over the table and index classes.
#include "datastore/db/dbase.h"

#include <fcntl.h>

#include <cmath>
#include <memory>
#include <vector>

#include "datastore/db/block_cache.h"
#include "datastore/db/dbf_table.h"
#include "datastore/db/file_io.h"
#include "datastore/db/handles.h"
#include "datastore/db/journal.h"
#include "datastore/db/ndx_index.h"
#include "datastore/db/operation.h"
#include "datastore/db/save_log.h"
#include "datastore/db/shared_files.h"

namespace kelvo {

namespace {

using db::DbfTable;
using db::NdxIndex;

// Handles run from 1 to kMaxHandles and map to slot handle-1; a handle of 0 stands for none, and
// every Open and Create writes it before any check can fail.
constexpr int kMaxHandles = 100;

// The slot list is built on first use and never grows, so a table handle stays valid until its
// slot is reset by DbClose.
std::vector<std::unique_ptr<DbfTable>>& Tables() {
  static std::vector<std::unique_ptr<DbfTable>> tables(kMaxHandles);
  return tables;
}

// Indexes have a slot list of their own, so a table handle and an index handle may carry the same
// number.
std::vector<std::unique_ptr<NdxIndex>>& Indexes() {
  static std::vector<std::unique_ptr<NdxIndex>> indexes(kMaxHandles);
  return indexes;
}

DbfTable* TableOf(int handle) { return db::TableForHandle(handle); }
NdxIndex* IndexOf(int handle) { return db::IndexForHandle(handle); }

// Returns the lowest free slot as a handle, or 0 when all are taken. For example, with slots 0 and
// 1 in use and slot 2 free it returns 3. A slot freed by a close is handed out again.
template <typename T>
int FreeSlot(std::vector<std::unique_ptr<T>>& slots) {
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i]) return int(i) + 1;
  }
  return 0;
}

// Record numbers arrive as doubles; only whole numbers 0..2^31-1 count.
bool ToRecordNumber(double value, std::uint32_t& number) {
  // The negated test also rejects NaN. The floor test rejects fractions such as 3.5. Zero passes
  // here; callers that need a real record, such as DbKeyAdd and DbKeyDelete, refuse it themselves.
  if (!(value >= 0.0) || value > 2147483647.0 || std::floor(value) != value) return false;
  number = static_cast<std::uint32_t>(value);
  return true;
}

// Runs one change as part of the operation under way, or as an operation
// of its own when none is.
template <class Change>
int Changing(Change&& change) {
  // Inside an operation, a failing change is only reported, and the caller who began the operation
  // decides whether to abort it. Otherwise a failure aborts the operation begun here, and success
  // returns EndOperation's code, which can itself fail.
  if (db::InOperation()) return change();
  db::BeginOperation();
  if (int rc = change(); rc != 0) {
    db::AbortOperation();
    return rc;
  }
  return db::EndOperation();
}

// Checks the handle and the definition state before the lookup, so the field-level calls that use
// it report kBadHandle or kWrongState ahead of kNoSuchField.
int FieldIndex(DbfTable* table, int field_number, std::string_view name, int& index) {
  if (table == nullptr) return dberr::kBadHandle;
  if (table->defining()) return dberr::kWrongState;
  index = table->FindField(field_number, name);
  return index < 0 ? dberr::kNoSuchField : 0;
}

}  // namespace

namespace db {

// The range check comes before indexing, so out-of-range numbers return null without touching the
// list. A closed slot also yields null.
DbfTable* TableForHandle(int handle) {
  if (handle < 1 || handle > kMaxHandles) return nullptr;
  return Tables()[std::size_t(handle - 1)].get();
}

NdxIndex* IndexForHandle(int handle) {
  if (handle < 1 || handle > kMaxHandles) return nullptr;
  return Indexes()[std::size_t(handle - 1)].get();
}

}  // namespace db

// ---- Tables -------------------------------------------------------------------

int DbCreate(int& handle, std::string_view file_name, int mode) {
  handle = 0;
  // A new table can only be opened for writing; read-only creation is refused before a slot is
  // looked for.
  if (mode != kDbReadWrite) return dberr::kBadArgument;
  int slot = FreeSlot(Tables());
  if (slot == 0) return dberr::kTooManyFiles;
  std::unique_ptr<DbfTable> table;
  if (int rc = DbfTable::Create(file_name, table); rc != 0) return rc;
  // The table takes the slot only after Create succeeds, so a failed create leaves the slot free
  // and the handle 0.
  Tables()[std::size_t(slot - 1)] = std::move(table);
  handle = slot;
  return 0;
}

int DbOpen(int& handle, std::string_view file_name, int mode) {
  handle = 0;
  if (mode != kDbReadWrite && mode != kDbReadOnly) return dberr::kBadArgument;
  int slot = FreeSlot(Tables());
  if (slot == 0) return dberr::kTooManyFiles;
  std::unique_ptr<DbfTable> table;
  if (int rc = DbfTable::Open(file_name, mode == kDbReadWrite, table); rc != 0) return rc;
  Tables()[std::size_t(slot - 1)] = std::move(table);
  handle = slot;
  return 0;
}

int DbDefineField(int handle, std::string_view name, std::string_view type, int width, int decimals) {
  DbfTable* table = TableOf(handle);
  if (table == nullptr) return dberr::kBadHandle;
  return table->DefineField(name, type, width, decimals);
}

int DbEndDefinition(int handle) {
  DbfTable* table = TableOf(handle);
  if (table == nullptr) return dberr::kBadHandle;
  return table->EndDefinition();
}

int DbClose(int handle) {
  DbfTable* table = TableOf(handle);
  if (table == nullptr) return dberr::kBadHandle;
  // The table leaves any operation under way before it is closed.
  db::LeaveOperation(table);
  int rc = table->Close();
  // The slot is emptied even when Close fails, so the handle is invalid afterwards either way and
  // the close error is only reported.
  Tables()[std::size_t(handle - 1)].reset();
  return rc;
}

int DbInfo(int handle, int& record_length) {
  DbfTable* table = TableOf(handle);
  if (table == nullptr) return dberr::kBadHandle;
  if (table->defining()) return dberr::kWrongState;
  record_length = table->record_length();
  return 0;
}

int DbOpenRepairs(int handle, long& dropped, long& recovered) {
  DbfTable* table = TableOf(handle);
  if (table == nullptr) return dberr::kBadHandle;
  dropped = table->records_dropped();
  recovered = table->records_recovered();
  return 0;
}

int DbRecordCount(int handle, double& count) {
  DbfTable* table = TableOf(handle);
  if (table == nullptr) return dberr::kBadHandle;
  if (table->defining()) return dberr::kWrongState;
  // The count is handed back as a double, the same form in which record numbers arrive.
  count = table->record_count();
  return 0;
}

int DbFieldCount(int handle, int& count) {
  DbfTable* table = TableOf(handle);
  if (table == nullptr) return dberr::kBadHandle;
  count = int(table->fields().size());
  return 0;
}

int DbFieldInfo(int handle, int field_number, std::string& name, std::string& type, int& width, int& decimals) {
  DbfTable* table = TableOf(handle);
  int index = -1;
  // The name is the lookup input here. When field_number is not 0, it is then overwritten with the
  // stored field name.
  if (int rc = FieldIndex(table, field_number, name, index); rc != 0) return rc;
  const db::DbfField& field = table->fields()[std::size_t(index)];
  if (field_number != 0) name = field.name;
  // The field type comes back as a one-character string.
  type.assign(1, field.type);
  width = field.width;
  decimals = field.decimals;
  return 0;
}

int DbFieldPlace(int handle, int field_number, int& offset, int& width) {
  DbfTable* table = TableOf(handle);
  int index = -1;
  if (int rc = FieldIndex(table, field_number, {}, index); rc != 0) return rc;
  const db::DbfField& field = table->fields()[std::size_t(index)];
  offset = field.offset;
  width = field.width;
  return 0;
}

int DbGetField(int handle, int field_number, std::string_view name, std::string& value, std::string_view record) {
  DbfTable* table = TableOf(handle);
  int index = -1;
  if (int rc = FieldIndex(table, field_number, name, index); rc != 0) return rc;
  const db::DbfField& field = table->fields()[std::size_t(index)];
  // The record must reach the end of the field; a longer record is accepted and its other bytes
  // ignored.
  if (record.size() < std::size_t(field.offset + field.width)) return dberr::kWrongWidth;
  value.assign(record.substr(std::size_t(field.offset), std::size_t(field.width)));
  return 0;
}

int DbPutField(int handle, int field_number, std::string_view name, std::string_view value, std::string& record) {
  DbfTable* table = TableOf(handle);
  int index = -1;
  if (int rc = FieldIndex(table, field_number, name, index); rc != 0) return rc;
  const db::DbfField& field = table->fields()[std::size_t(index)];
  // The value must already be exactly the field width, with no padding or cutting done here. The
  // record must be a whole record, so replace only overwrites bytes offset through offset+width-1.
  // For example, offset 10 and width 5 replace bytes 10 to 14.
  if (value.size() != std::size_t(field.width)) return dberr::kWrongWidth;
  if (record.size() != std::size_t(table->record_length())) return dberr::kWrongWidth;
  record.replace(std::size_t(field.offset), std::size_t(field.width), value);
  return 0;
}

int DbReadRecord(int handle, double record_number, std::string& record) {
  DbfTable* table = TableOf(handle);
  if (table == nullptr) return dberr::kBadHandle;
  std::uint32_t number = 0;
  if (!ToRecordNumber(record_number, number)) return dberr::kBadRecordNumber;
  return table->ReadRecord(number, record);
}

int DbWriteRecord(int handle, double& record_number, std::string_view record) {
  DbfTable* table = TableOf(handle);
  if (table == nullptr) return dberr::kBadHandle;
  std::uint32_t number = 0;
  if (!ToRecordNumber(record_number, number)) return dberr::kBadRecordNumber;
  // The table joins the operation before it is written, so the write belongs to that operation.
  int rc = Changing([&] {
    db::JoinOperation(table);
    return table->WriteRecord(number, record);
  });
  if (rc != 0) return rc;
  // The caller's number is set only when the change succeeded; on failure it keeps the value
  // passed in.
  record_number = number;
  return 0;
}

// ---- Indexes --------------------------------------------------------------------

int DbIndexOpen(int& handle, std::string_view file_name, int mode, bool unique, std::string_view key_expression,
                int& key_length, int create_code) {
  handle = 0;
  if (mode != kDbReadWrite && mode != kDbReadOnly) return dberr::kBadArgument;
  int slot = FreeSlot(Indexes());
  if (slot == 0) return dberr::kTooManyFiles;
  std::unique_ptr<NdxIndex> index;
  int rc = 0;
  if (create_code == kDbIndexCreate) {
    // Creating needs read-write mode; an unknown create_code falls through to kBadArgument.
    if (mode != kDbReadWrite) return dberr::kBadArgument;
    rc = NdxIndex::Create(file_name, unique, key_expression, key_length, index);
  } else if (create_code == kDbIndexOpenExisting) {
    rc = NdxIndex::Open(file_name, mode == kDbReadWrite, index);
  } else {
    rc = dberr::kBadArgument;
  }
  if (rc != 0) return rc;
  // key_length goes in as an input to Create and comes back as the length the index actually uses.
  key_length = index->key_length();
  Indexes()[std::size_t(slot - 1)] = std::move(index);
  handle = slot;
  return 0;
}

int DbIndexClose(int handle) {
  NdxIndex* index = IndexOf(handle);
  if (index == nullptr) return dberr::kBadHandle;
  db::LeaveOperation(index);
  int rc = index->Close();
  Indexes()[std::size_t(handle - 1)].reset();
  return rc;
}

int DbIndexMove(int handle, std::string_view key, double& record_number, int move_code) {
  NdxIndex* index = IndexOf(handle);
  if (index == nullptr) return dberr::kBadHandle;
  std::uint32_t record = 0;
  int rc = index->Move(key, record, move_code);
  // record_number is left unchanged when the move fails.
  if (rc == 0) record_number = record;
  return rc;
}

int DbIndexReadNext(int index_handle, int table_handle, int most, std::vector<std::uint32_t>& numbers,
                    std::string& records) {
  // The record buffer keeps its length from batch to batch (no filling).
  numbers.clear();
  NdxIndex* index = IndexOf(index_handle);
  DbfTable* table = TableOf(table_handle);
  if (index == nullptr || table == nullptr) return dberr::kBadHandle;
  if (most < 1) return dberr::kBadArgument;
  // numbers is sized to `most` as room for MoveNextMany, then cut back to the count it returned.
  // On any failure both outputs are emptied, so a caller never sees numbers without their records.
  numbers.resize(std::size_t(most));
  int count = 0;
  int rc = index->MoveNextMany(numbers.data(), most, count);
  numbers.resize(std::size_t(count));
  if (rc == 0) rc = table->ReadRecordList(numbers.data(), count, records);
  if (rc != 0) {
    numbers.clear();
    records.clear();
  }
  return rc;
}

int DbKeyAdd(int handle, std::string_view key, double record_number) {
  NdxIndex* index = IndexOf(handle);
  if (index == nullptr) return dberr::kBadHandle;
  std::uint32_t number = 0;
  // Record 0 is refused for keys, although ToRecordNumber accepts it.
  if (!ToRecordNumber(record_number, number) || number == 0) return dberr::kBadRecordNumber;
  return Changing([&] {
    db::JoinOperation(index);
    return index->Add(key, number);
  });
}

int DbKeyExists(int handle, std::string_view key, bool& exists) {
  // exists is cleared first, so a bad handle also reports false.
  exists = false;
  NdxIndex* index = IndexOf(handle);
  if (index == nullptr) return dberr::kBadHandle;
  return index->Contains(key, exists);
}

int DbKeyDelete(int handle, std::string_view key, double record_number) {
  NdxIndex* index = IndexOf(handle);
  if (index == nullptr) return dberr::kBadHandle;
  std::uint32_t number = 0;
  if (!ToRecordNumber(record_number, number) || number == 0) return dberr::kBadRecordNumber;
  return Changing([&] {
    db::JoinOperation(index);
    return index->Delete(key, number);
  });
}

int DbIndexInfo(int handle, int& key_length, bool& unique, std::string& key_expression) {
  NdxIndex* index = IndexOf(handle);
  if (index == nullptr) return dberr::kBadHandle;
  key_length = index->key_length();
  unique = index->unique();
  key_expression = index->expression();
  return 0;
}

// ---- Operations ----------------------------------------------------------------------

int DbBeginOperation() { return db::BeginOperation(); }
int DbEndOperation() { return db::EndOperation(); }
void DbAbortOperation() { db::AbortOperation(); }
bool DbNeedsCheck() { return db::OperationNeedsCheck(); }

int DbSyncChanged() {
  // Only files marked unsynced are synced, tables before indexes. Every one is tried even after an
  // error, and the first error is returned.
  int first = 0;
  for (auto& table : Tables()) {
    if (!table || !table->unsynced()) continue;
    if (int rc = table->Sync(); rc != 0 && first == 0) first = rc;
  }
  for (auto& index : Indexes()) {
    if (!index || !index->unsynced()) continue;
    if (int rc = index->Sync(); rc != 0 && first == 0) first = rc;
  }
  return first;
}

int DbBeginLoggedSave(std::string_view log_name) {
  db::LogUseFile(log_name);
  // The log file is named before the shared write begins. If SharedWriteBegin fails, LogBegin is
  // not reached.
  if (int rc = db::SharedWriteBegin(); rc != 0) return rc;
  return db::LogBegin();
}

// Ends the shared write that DbBeginLoggedSave began.
void DbEndLoggedSave() { db::SharedWriteEnd(); }

namespace {

// Another copy of the program saved: every open file is read afresh (a
// file that cannot be is left as it was; its next use reports it).
void RefreshOpenFiles() {
  for (auto& table : Tables()) {
    // Tables still being defined are skipped, and reload errors are dropped here.
    if (table && !table->defining()) (void)table->Reload();
  }
  for (auto& index : Indexes()) {
    if (index) (void)index->Reload();
  }
}

}  // namespace

int DbShareDirectory(std::string_view lock_file, std::string_view log_name, int wait_ms) {
  // The log file and hooks are set before the join is attempted.
  db::LogUseFile(log_name);
  db::SharedSetHooks({.refresh = RefreshOpenFiles, .roll_forward = db::LogRollForward});
  return db::SharedJoin(lock_file, wait_ms);
}

void DbLeaveDirectory() { db::SharedLeave(); }
bool DbTryAlone() { return db::SharedTryAlone(); }
bool DbReadOnlyCopy() { return db::SharedReadOnly(); }
void DbSetWaitFunction(std::function<bool(int kind, int waited_ms)> wait) {
  // An empty function clears the wait hook. Otherwise the hook is wrapped so that the caller
  // receives the wait kind as an int.
  if (!wait) {
    db::SharedSetWait(nullptr);
    return;
  }
  db::SharedSetWait(
      [wait = std::move(wait)](db::SharedWaitKind kind, int waited_ms) { return wait(int(kind), waited_ms); });
}
bool DbLockFileReplaced() { return db::SharedLockReplaced(); }
void DbEndAlone() { db::SharedEndAlone(); }
// The result of SharedReadBegin is discarded.
void DbReadBegin() { (void)db::SharedReadBegin(); }
void DbReadEnd() { db::SharedReadEnd(); }
std::uint64_t DbOtherCopiesSaves() { return db::SharedRefreshes(); }
int DbCheckpoint() { return db::LogCheckpoint(); }
void DbCheckpointWhenIdle(int idle_ms) { db::LogCheckpointWhenIdle(idle_ms); }
int DbReplayLog(std::string_view log_name, DbLogReplay& result) { return db::LogReplay(log_name, result); }
void DbLogDataFiles(const std::vector<std::string>& names) { db::LogDataFiles(names); }
void DbSetStopCheck(bool (*stop)()) { db::LogSetStopCheck(stop); }
bool DbStopRequested() { return db::LogStopRequested(); }
int DbPlayBackJournal(std::string_view journal_name, bool& undone) { return db::JournalPlayBack(journal_name, undone); }

int DbReplaceFile(std::string_view from, std::string_view to) { return db::ReplaceFile(from, to); }

int DbSyncFileByName(std::string_view name) { return db::SyncFileByName(name); }

// ---- Whole engine -------------------------------------------------------------------

int DbFlushAll() {
  int first = 0;
  // Only indexes are flushed. Each one is tried, and the first error is kept.
  for (auto& index : Indexes()) {
    if (!index) continue;
    int rc = index->Flush();
    if (rc != 0 && first == 0) first = rc;
  }
  return first;
}

int DbCloseAll() {
  int first = 0;
  // Indexes are closed before tables. Each close empties its slot whatever it returns, and the
  // first error among them is kept.
  for (int h = 1; h <= kMaxHandles; ++h) {
    if (IndexOf(h) != nullptr) {
      int rc = DbIndexClose(h);
      if (rc != 0 && first == 0) first = rc;
    }
  }
  for (int h = 1; h <= kMaxHandles; ++h) {
    if (TableOf(h) != nullptr) {
      int rc = DbClose(h);
      if (rc != 0 && first == 0) first = rc;
    }
  }
  // Everything closed: the saves in the log are synced in their files.
  if (int rc = db::LogCheckpoint(); rc != 0 && first == 0) first = rc;
  return first;
}

int DbSetCacheBlocks(std::size_t blocks) {
  // The cache is resized only after every index flushed; a flush error leaves the size as it was.
  if (int rc = DbFlushAll(); rc != 0) return rc;
  return db::SharedBlockCache().Resize(blocks);
}

std::size_t DbCacheBlocks() { return db::SharedBlockCache().capacity(); }

}  // namespace kelvo
