/*
 * Builds the text shown after a failed write from the data layer's code. Four codes get their own
 * wording and any other code gives its number. The advice is a second line only for a replaced
 * lock file or a read-only copy.
 */
#include "data_screens/write_failure.h"

#include "datastore/data_lock.h"
#include "datastore/db/dbase.h"

namespace kelvo {

std::string WriteFailureMessage(int code, std::string_view what, std::string_view done) {
  std::string tail = ": the " + std::string(what) + " was not " + std::string(done);
  if (code == dberr::kDiskFull) return "Disk is full" + tail;
  if (code == dberr::kLockFileReplaced) return std::string(kDataLockFileName) + " was deleted or replaced" + tail;
  if (code == dberr::kReadOnlyCopy) return "This copy works read-only" + tail;
  if (code == dberr::kWaitGivenUp) return "Another user's save was not waited for" + tail;
  // Code 5 with "configuration" and "deleted" gives "Error 5 occurred while writing: the
  // configuration was not deleted".
  return "Error " + std::to_string(code) + " occurred while writing" + tail;
}

std::string WriteFailureAdvice(int code) {
  if (code == dberr::kLockFileReplaced) return "End every copy of KELVO on this directory, then start KELVO again";
  if (code == dberr::kReadOnlyCopy) return ReadOnlyText();
  // An empty result tells the caller to skip the second message.
  return {};
}

}  // namespace kelvo
