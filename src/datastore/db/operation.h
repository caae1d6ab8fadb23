// Record operations as units: a table write and its key changes reach the
// files together at the end of the operation, and a failure anywhere puts
// every file the operation touched back as it was before it began.
#pragma once

namespace kelvo::db {

class DbfTable;
class NdxIndex;

// Called before a table or index is changed: joins it to the operation
// under way (and remembers its state the first time).
void JoinOperation(DbfTable* table);
void JoinOperation(NdxIndex* index);
// A table or index being closed leaves the operation (its changes stay).
void LeaveOperation(const void* file);

int BeginOperation();
int EndOperation();
void AbortOperation();
bool InOperation();
// True once a failure could not be undone in the files.
bool OperationNeedsCheck();

}  // namespace kelvo::db
