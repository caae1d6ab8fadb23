// The open tables and indexes behind the handles of dbase.h.
#pragma once

namespace kelvo::db {

class DbfTable;
class NdxIndex;

// nullptr when the handle is not open.
DbfTable* TableForHandle(int handle);
NdxIndex* IndexForHandle(int handle);

}  // namespace kelvo::db
