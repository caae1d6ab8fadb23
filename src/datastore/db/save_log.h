// The save log: a write-ahead log kept for the whole run. A save (a unit of
// record operations) writes nothing to the tables and indexes while it
// runs; what it writes is held in a write overlay. At its end the save's
// after-images (byte ranges, truncations, final sizes, per file) are
// appended to the log with a checksum and made durable with one
// fdatasync: the commit point. Then they are written in place without a
// sync, so other programs reading the files see them at once. A
// checkpoint syncs the data files and empties the log, off the save's
// path: at a clean exit, when the log passes a size, when the program has
// been idle, and before any write that does not go through the log (bulk
// work, the utilities), which could otherwise be overwritten by a replay.
// The start-up replays the complete saves a crash left in the log.
//
// The log file: a 16-byte head ("KELVOLOG", version, salt), then entries
// [kind, unit number, payload length, payload, CRC-32 of salt, kind,
// unit number, length and payload]. No payload is longer than a byte range
// of 256 KiB with its place (longer ones are split). Kinds: 'F' file number and name;
// 'C' file number, size the file is cut to first; 'W' file number, offset,
// bytes; 'Z' file number, final size; 'E' the unit's entry count, the
// commit record. Units number consecutively from the head; replay stops at
// the first entry that does not check and applies only units whose 'E'
// checks.
//
// Several copies of the program share the log (shared_files.h): the copy
// holding the writer lock appends at the shared position, and moves it on
// once its save is in place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datastore/db/dbase.h"
#include "datastore/db/write_overlay.h"

namespace kelvo::db {

// The log file's name (in the data directory); saves go through the log
// once it is named.
void LogUseFile(std::string_view name);
// Starts capturing a save's writes. Refused (75, access denied) after a
// save that was committed could not be written in place: the next start
// writes it from the log.
int LogBegin();
bool LogCapturing();
// The writes held back: the save's while it is captured, and the saves
// committed but not yet in place after a failure to write them there. Reads
// of the files it holds see them.
WriteOverlay& LogOverlay();
// The commit point, then the writes in place. A failure before the commit
// point leaves the files untouched (the caller puts its memory back and
// calls LogAbandon).
int LogCommit();
void LogAbandon();
// Committed saves not yet synced in the data files.
bool LogPending();
// Syncs every data file written through the log and empties it.
int LogCheckpoint();
// A checkpoint when the log holds anything and no save has been committed
// for idle_ms.
void LogCheckpointWhenIdle(int idle_ms);
// Before a write that does not go through the log.
int LogBeforeDirectWrite();
// A data file is being closed: a descriptor of it is kept for the next
// checkpoint's sync when it was written through the log (and for the
// writes in place of a save under way that holds it).
void LogCloseFile(int fd);
// The name a descriptor was opened with (the log refers to files by name).
void LogNameFile(int fd, std::string_view name);

// Several copies: the saves past the shared position that a killed copy
// committed are written in place, and a save it cut short is cut off the
// log (under the writer lock).
int LogRollForward();

// Replays the complete saves a log left by an earlier run holds, syncs
// them and empties the log; result says what was done (dbase.h).
int LogReplay(std::string_view name, DbLogReplay& result);
// The files a save may write, by their bare names in the log's directory
// (empty: any file there). A log naming another is not written from.
void LogDataFiles(const std::vector<std::string>& names);
// Asked during a long replay whether the program is to end.
void LogSetStopCheck(bool (*stop)());
bool LogStopRequested();

// Counters for tests and benchmarks.
struct LogCounters {
  std::uint64_t commits = 0;
  std::uint64_t checkpoints = 0;
  std::uint64_t log_bytes = 0;
};
LogCounters LogStats();

}  // namespace kelvo::db
