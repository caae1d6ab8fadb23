// The file reindexing utility: rebuilds every index file of the entry
// tables (1 to 8 and 10) from the table's live records. The old index files
// are kept as ".OLD" until a table is complete and put back if it fails.
#pragma once

namespace kelvo {

// Rebuilds the indexes of one table without any screen; returns the failing
// code (0 = success), with the old index files back in place on failure.
int ReindexTable(int table);

}  // namespace kelvo
