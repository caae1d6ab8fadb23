// The file reindexing utility: rebuilds every index file of the entry
// tables (1 to 8 and 10) from the table's live records. The new indexes are
// built under temporary names ("KVINVEN1.ND$") and each replaces its old
// one only when complete and durable, so the old indexes stay in place and
// in use until then, and stay when the build fails (a unique key shared by
// two records, a full disk).
#pragma once

namespace kelvo {

// Rebuilds the indexes of one table without any screen; returns the failing
// code (0 = success), with the old index files back in place on failure.
int ReindexTable(int table);

}  // namespace kelvo
