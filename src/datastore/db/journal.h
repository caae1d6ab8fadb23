// The rollback journal: while one is begun, every byte of a table or index
// file that is about to be overwritten or cut off is first copied, with the
// file's size when the file joined, into the journal file, and the journal
// is made durable before those bytes change. Emptying the journal is the
// commit point; a journal found at start-up is played back: every kept
// region written back, every file cut to its size, so a save that a kill
// or a power cut stopped half-way is undone as a whole.
//
// The journal file: a 16-byte head ("KELVOJNL", version, salt), then
// entries [kind, payload length, payload, CRC-32 of salt, kind, length and
// payload]. Kind 'F': file number, size, name. Kind 'P': file number,
// offset, the bytes the region held. Entries after the first that does not
// check (a kill while the journal itself was written) are ignored: the
// data bytes they cover were never changed, since their entry never became
// durable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelvo::db {

// Starts journaling into the named file (created when the first change
// needs it). Refused while a journal this run could not
// finish is still waiting for the next start (75, access denied).
int JournalBegin(std::string_view journal_name);
bool JournalActive();
// A file about to change while journaling: its size now is the size it
// goes back to.
void JournalAddFile(int fd, std::string_view file_name);
// Keeps the region's bytes (given, or read from the file when old is null)
// in the journal, once per byte; not yet durable.
int JournalKeep(int fd, std::int64_t offset, std::size_t n, const void* old = nullptr);
// Makes everything kept so far durable (one fsync, none when nothing new).
int JournalSync();
// Called before every write and truncation of a file: keeps what it would
// change and makes the journal durable first.
int JournalBeforeWrite(int fd, std::int64_t offset, std::size_t n);
int JournalBeforeTruncate(int fd, std::int64_t size);
// While an operation is put back from what it kept in memory: its writes
// give files their old bytes back, which needs no journal (a crash in the
// middle is put right by the journal as it stands).
class JournalPause {
 public:
  JournalPause();
  ~JournalPause();
  JournalPause(const JournalPause&) = delete;
  JournalPause& operator=(const JournalPause&) = delete;
};
// The commit point: the journal emptied and synced, then removed.
int JournalCommit();
// Ends journaling leaving the journal file for the next start to play back
// (the changes could not be put back or made durable).
void JournalLeave();

// Plays back a journal left in the named file: undone is set when it held
// changes that were put back. The journal is removed once every file is
// back and synced; on a failure it stays and the code is returned.
int JournalPlayBack(std::string_view journal_name, bool& undone);

}  // namespace kelvo::db
