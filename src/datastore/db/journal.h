// The rollback journal an earlier version of the program kept while a save
// ran (KELVO.JNL): every byte of a table or index file about to be
// overwritten or cut off was first copied there. A journal found at
// start-up is played back: every kept region written back, every file cut
// to its size, so a save that a kill or a power cut stopped half-way is
// undone as a whole. Saves now go through the save log (save_log.h); only
// the play-back remains, for a journal left by an older run.
//
// The journal file: a 16-byte head ("KELVOJNL", version, salt), then
// entries [kind, payload length, payload, CRC-32 of salt, kind, length and
// payload]. Kind 'F': file number, size, name. Kind 'P': file number,
// offset, the bytes the region held. Entries after the first that does not
// check are ignored: the data bytes they cover were never changed, since
// their entry never became durable.
#pragma once

#include <string_view>

namespace kelvo::db {

// Plays back a journal left in the named file: undone is set when it held
// changes that were put back. The journal is removed once every file is
// back and synced; on a failure it stays and the code is returned.
int JournalPlayBack(std::string_view journal_name, bool& undone);

}  // namespace kelvo::db
