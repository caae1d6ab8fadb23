// The file compression utility: removes deleted records from the entry
// tables (1 to 8 and 10) by copying every live record, in the order of the
// table's first index, into a new table built beside it under temporary
// names ("KVINVENT.DB$"). Only when the new table and indexes are complete
// and durable do they replace the old files (the old table set aside as
// ".OLD" meanwhile), so a kill at any moment leaves either the old files or
// the complete new ones, and the next start finishes or undoes the rest.
#pragma once

namespace kelvo {

// Compresses one table without any screen; returns the failing code (0 =
// success), with the table's files as they were before on failure.
int CompressTable(int table);

}  // namespace kelvo
