/*
 * Joins the data directory by handing DbShareDirectory the lock file and save log names, and keeps
 * the result as a JoinOutcome in g_outcome. The read-only checks and refusal texts are all derived
 * from that stored outcome. DirectoryAlone takes a turn alone for as long as it lives; nested
 * instances reuse the outer turn through g_alone, and only the instance that took the turn ends
 * it.
 */
#include "datastore/data_lock.h"

#include <string>

#include "datastore/db/dbase.h"
#include "datastore/record_ops.h"

namespace kelvo {

namespace {
bool g_alone = false;  // a DirectoryAlone lives
JoinOutcome g_outcome = JoinOutcome::kJoined;
}  // namespace

JoinOutcome JoinDataDirectoryAs(std::string_view directory, int wait_ms) {
  std::string dir(directory.empty() ? std::string_view(".") : directory);
  // For "." the prefix is empty, so both file names stay relative.
  const std::string prefix = dir == "." ? std::string() : dir + '/';
  const int code = DbShareDirectory(prefix + kDataLockFileName, prefix + kSaveLogFileName, wait_ms);
  switch (code) {
    case 0:
      g_outcome = JoinOutcome::kJoined;
      break;
    case kDbAloneElsewhere:
      g_outcome = JoinOutcome::kAloneElsewhere;
      break;
    case dberr::kLockFileReplaced:
      g_outcome = JoinOutcome::kLockFileReplaced;
      break;
    case dberr::kReadOnlyCopy:
      g_outcome = JoinOutcome::kReadOnly;
      break;
    // Any other failing code means no lock could be taken, so the copy works read-only.
    default:
      g_outcome = JoinOutcome::kReadOnlyUnlocked;
      break;
  }
  return g_outcome;
}

bool JoinDataDirectory(std::string_view directory, int wait_ms) {
  const JoinOutcome outcome = JoinDataDirectoryAs(directory, wait_ms);
  // Both read-only outcomes still return true: the copy starts, but cannot save.
  return outcome != JoinOutcome::kAloneElsewhere && outcome != JoinOutcome::kLockFileReplaced;
}

void LeaveDataDirectory() {
  DbLeaveDirectory();
  // Resetting the outcome makes DataDirectoryReadOnly false after leaving.
  g_outcome = JoinOutcome::kJoined;
}

bool DataDirectoryReadOnly() {
  return g_outcome == JoinOutcome::kReadOnly || g_outcome == JoinOutcome::kReadOnlyUnlocked;
}

std::string JoinRefusalText(JoinOutcome outcome) {
  switch (outcome) {
    case JoinOutcome::kAloneElsewhere:
      return kAloneElsewhereMessage;
    case JoinOutcome::kLockFileReplaced:
      return std::string(kDataLockFileName) +
             " was deleted or replaced while other copies of KELVO were working in this directory. End every copy"
             " of KELVO working here, then start KELVO again; do not delete " +
             kDataLockFileName + ".";
    default:
      return {};
  }
}

std::string ReadOnlyText() {
  switch (g_outcome) {
    case JoinOutcome::kReadOnly:
      return std::string(kDataLockFileName) + " may not be written by this user: KELVO works read-only.";
    case JoinOutcome::kReadOnlyUnlocked:
      return std::string(kDataLockFileName) + " cannot be locked here: KELVO works read-only.";
    default:
      return {};
  }
}

bool DataLockReplaced() { return DbLockFileReplaced(); }

DirectoryAlone::DirectoryAlone() : was_alone_(g_alone) {
  // When an outer instance already holds the turn, DbTryAlone is not called again and this one
  // counts as held.
  held_ = was_alone_ || DbTryAlone();
  if (held_) g_alone = true;
}

DirectoryAlone::~DirectoryAlone() {
  // Only the instance that took the turn clears g_alone and calls DbEndAlone; an inner one leaves
  // both alone.
  if (!held_ || was_alone_) return;
  g_alone = false;
  DbEndAlone();
}

const char* DirectoryAlone::RefusalText() {
  // Read-only is checked first, so it takes precedence over a replaced lock file.
  if (DataDirectoryReadOnly()) return kReadOnlyMessage;
  if (DataLockReplaced()) return kLockReplacedMessage;
  return kOtherUsersMessage;
}

}  // namespace kelvo
