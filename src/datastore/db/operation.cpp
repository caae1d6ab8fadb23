#include "datastore/db/operation.h"

#include <algorithm>
#include <vector>

#include "datastore/db/dbf_table.h"
#include "datastore/db/ndx_index.h"
#include "datastore/db/save_log.h"
#include "datastore/db/shared_files.h"

namespace kelvo::db {

namespace {

struct Operation {
  int depth = 0;
  std::vector<DbfTable*> tables;
  std::vector<NdxIndex*> indexes;
  bool needs_check = false;
};

Operation& Current() {
  static Operation operation;
  return operation;
}

void Forget() {
  Operation& op = Current();
  for (DbfTable* t : op.tables) t->EndChange();
  for (NdxIndex* x : op.indexes) x->EndChange();
  op.tables.clear();
  op.indexes.clear();
  op.depth = 0;
}

// Puts every file back; a failure to do so leaves the files for the
// start-up check to set right.
void Undo() {
  Operation& op = Current();
  for (NdxIndex* x : op.indexes) {
    if (x->UndoChanges() != 0) op.needs_check = true;
  }
  for (DbfTable* t : op.tables) {
    if (t->UndoChanges() != 0) op.needs_check = true;
  }
  op.tables.clear();
  op.indexes.clear();
  op.depth = 0;
}

}  // namespace

void JoinOperation(DbfTable* table) {
  if (table->changing()) return;
  table->BeginChange();
  Current().tables.push_back(table);
}

void JoinOperation(NdxIndex* index) {
  if (index->changing()) return;
  index->BeginChange();
  Current().indexes.push_back(index);
}

void LeaveOperation(const void* file) {
  Operation& op = Current();
  auto t = std::find(op.tables.begin(), op.tables.end(), file);
  if (t != op.tables.end()) {
    (*t)->EndChange();
    op.tables.erase(t);
  }
  auto x = std::find(op.indexes.begin(), op.indexes.end(), file);
  if (x != op.indexes.end()) {
    (*x)->EndChange();
    op.indexes.erase(x);
  }
}

// The outermost operation is the writer's turn among the copies of the
// program: it waits for the writer lock and sees the latest files.
int BeginOperation() {
  const int rc = Current().depth == 0 ? SharedWriteBegin() : 0;
  ++Current().depth;
  return rc;
}

int EndOperation() {
  Operation& op = Current();
  if (op.depth == 0) return 0;
  if (--op.depth > 0) return 0;
  // The table records are written already; the index blocks follow. Under
  // the save log all of it is held back until the log's commit point; a
  // failure before it puts the memory back and writes nothing.
  int rc = 0;
  for (NdxIndex* x : op.indexes) {
    if (rc = x->WriteChanges(); rc != 0) break;
  }
  if (rc == 0) rc = LogCommit();
  if (rc != 0) {
    Undo();
    LogAbandon();
  } else {
    Forget();
  }
  SharedWriteEnd();
  return rc;
}

void AbortOperation() {
  const bool open = Current().depth != 0;
  if (open || !Current().tables.empty() || !Current().indexes.empty()) Undo();
  LogAbandon();
  if (open) SharedWriteEnd();
}

bool InOperation() { return Current().depth > 0; }

bool OperationNeedsCheck() { return Current().needs_check; }

}  // namespace kelvo::db
