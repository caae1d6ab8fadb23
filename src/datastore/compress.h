// The file compression utility: removes deleted records from the entry
// tables (1 to 8 and 10) by copying every live record, in the order of the
// table's first index, into a freshly created table. The old files are
// kept as ".OLD" until a table is complete and put back if it fails.
#pragma once

namespace kelvo {

// Compresses one table without any screen; returns the failing code (0 =
// success), with the table's files as they were before on failure.
int CompressTable(int table);

}  // namespace kelvo
