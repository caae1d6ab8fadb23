// The archive and restore screens of the File Utility Menu: a form with
// the first and last date of a range ("UTILITY1" to archive, "UTILITY2" to
// restore); F10 moves the records of the range and returns to the menu.
#pragma once

namespace kelvo {

// Closed transactions and superseded physical inventories of the range go
// to the archive tables.
void ArchiveData();
// Archived records of the range come back to the live tables.
void RestoreData();

}  // namespace kelvo
