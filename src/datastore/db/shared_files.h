// Several copies of the program on one data directory. Every copy opens
// the directory's lock file and coordinates through byte-range locks on it
// (fcntl open-file-description locks, which the file system keeps: on a
// network file system too when it supports POSIX locks):
//
// - presence: every running copy holds it shared; work that needs the
//   directory alone (the utilities, the start-up repair) holds it
//   exclusive, so it starts only when no other copy is there and no copy
//   starts while it runs;
// - the writer lock: one copy at a time saves; it is taken before the
//   save's checks, so they see the latest data;
// - the read gate: a copy holds it shared while it reads (between two key
//   waits), and the writer holds it exclusive while it writes a committed
//   save in place, so that no copy ever reads a half-written save.
//
// The lock file also holds the shared state: a change counter, moved by
// every save written in place, which tells a copy that its cached view of
// the files (index blocks, headers, mappings) is out of date, the save
// log's position, and a mark set while a save is being written in place
// (left set by a copy killed there: the next copy to read or write writes
// the save again from the log before anyone reads).
//
// A process that never joins works alone, as before: nothing is locked.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "datastore/db/dbase.h"

namespace kelvo::db {

// The save log's position, shared by the copies (meaningful under the
// writer lock).
struct SharedLogState {
  std::int64_t end = 0;  // bytes of the log holding saves
  std::uint32_t next_unit = 1;
  std::uint32_t salt = 0;
};

// Joins the directory whose lock file this is: the presence lock shared,
// and a byte of the directory itself that names the lock file's inode.
// kSharedAloneElsewhere when another copy works there alone (after waiting
// wait_ms for it to finish); kSharedLockReplaced when copies that hold
// another lock file (one deleted or renamed over since they started) still
// work there: the copy must not start. kSharedReadOnly when the lock file
// may only be read (the copy joins to read; its saves are refused); any
// other code when it cannot be used at all (no file system locks, a
// directory that cannot be written): the copy is not joined and its saves
// are refused too.
constexpr int kSharedAloneElsewhere = dberr::kAloneElsewhere;
constexpr int kSharedLockReplaced = dberr::kLockFileReplaced;
constexpr int kSharedReadOnly = dberr::kReadOnlyCopy;
int SharedJoin(std::string_view lock_file, int wait_ms = 3000);
void SharedLeave();
bool SharedJoined();
// The copy may only read: saves and turns alone are refused.
bool SharedReadOnly();
// The lock file's name no longer leads to the file this copy holds
// (checked at every turn): its saves are refused with kSharedLockReplaced.
bool SharedLockReplaced();

// The directory alone: true when no other copy is there, none holding
// another lock file either (or the copy never joined); the presence lock is then exclusive until SharedEndAlone.
bool SharedTryAlone();
void SharedEndAlone();
bool SharedAlone();
// Numbers the turns alone (0 before the first): what a copy checked at the
// start of a turn alone stays true until it ends.
std::uint64_t SharedAloneTurn();

// The writer's turn (nests; the outermost begin and end count). Begin
// gives up the read gate, waits for the writer lock, and brings the view
// up to date (see SharedSetHooks).
int SharedWriteBegin();
void SharedWriteEnd();
bool SharedWriting();
SharedLogState SharedLog();
void SetSharedLog(const SharedLogState& state);

// Around the writes in place of a committed save (under the writer lock):
// the read gate exclusive and the in-place mark set; the end clears the
// mark, moves the change counter and gives the gate back as it was.
int SharedApplyBegin();
void SharedApplyEnd();
// The writes in place failed: the gate is given back with the mark still
// set, so that the next copy to read or write writes the save from the log.
void SharedApplyAbandon();

// Reading: the read gate shared, and the view brought up to date when
// another copy saved meanwhile. Between two key waits.
int SharedReadBegin();
void SharedReadEnd();

// What the engine does when the files changed under it: refresh drops
// cached blocks and re-reads headers; roll_forward writes in place the
// committed saves a killed copy left in the log (under the writer lock and
// the gate exclusive).
struct SharedHooks {
  std::function<void()> refresh;
  std::function<int()> roll_forward;
};
void SharedSetHooks(SharedHooks hooks);

// Waiting for another copy (its save under way, or a copy stopped in the
// middle of one): the program's function is called between tries with the
// milliseconds waited so far, and with -1 when the wait ends; false gives
// the wait up (kSharedWaitGivenUp: a save then stores nothing). kSave is a
// save's wait for its turn, which the user may give up; kCommitted a
// committed save's wait to write in place, and kRead a read's wait for
// a save being written, which only a request to end gives up.
enum class SharedWaitKind { kSave, kCommitted, kRead };
using SharedWaitFunction = std::function<bool(SharedWaitKind kind, int waited_ms)>;
constexpr int kSharedWaitGivenUp = dberr::kWaitGivenUp;
void SharedSetWait(SharedWaitFunction wait);

// Counters for tests: views refreshed because another copy saved.
std::uint64_t SharedRefreshes();

}  // namespace kelvo::db
