// The data directory's copies: any number of copies of the program work
// on one data directory at once, each joined through the lock file
// "KELVO.LCK" beside the data files (byte-range locks the file system
// keeps, so that the directory may also sit on a network file system with
// POSIX locks). Saves take turns; work that needs the directory alone (the
// utilities, the start-up repair, the program's settings) runs only while
// no other copy is there. The file stays: the copies of a later run use it
// again. The system drops a copy's locks when it ends, even in a crash.
//
// Each copy also holds a lock on the directory itself naming the lock
// file it holds, so that a lock file deleted or renamed over while copies
// run cannot split them: the running copies notice at their next turn that
// the name leads elsewhere and save nothing more, and no new copy starts
// while any of them runs. A copy that cannot lock (a lock file it may only
// read, a file system without POSIX locks) works read-only.
#pragma once

#include <string>
#include <string_view>

namespace kelvo {

enum class JoinOutcome {
  kJoined,
  kAloneElsewhere,    // another copy works there alone: do not start
  kLockFileReplaced,  // copies holding a deleted lock file run: do not start
  kReadOnly,          // the lock file may only be read: read-only, beside the others
  kReadOnlyUnlocked,  // no lock can be taken: read-only
};

// False when the copy must not start (JoinRefusalText says why): another
// copy works alone in the directory (a utility, the start-up repair) and
// did not finish within wait_ms, or copies holding a lock file deleted
// since still run; a refused copy touches no data file. True otherwise,
// read-only when no lock can be taken (DataDirectoryReadOnly).
bool JoinDataDirectory(std::string_view directory = ".", int wait_ms = 3000);
JoinOutcome JoinDataDirectoryAs(std::string_view directory = ".", int wait_ms = 3000);
std::string JoinRefusalText(JoinOutcome outcome);
void LeaveDataDirectory();
// True when the copy may only read: the lock file could not be used for
// writing (ReadOnlyText says why); its saves are refused.
bool DataDirectoryReadOnly();
std::string ReadOnlyText();
// True once the lock file's name was found leading to another file than
// the one this copy holds: its saves are refused.
bool DataLockReplaced();

// The directory alone while one lives: held() is false when other copies
// work there or the copy may not write (say RefusalText() and do nothing).
class DirectoryAlone {
 public:
  DirectoryAlone();
  ~DirectoryAlone();
  DirectoryAlone(const DirectoryAlone&) = delete;
  DirectoryAlone& operator=(const DirectoryAlone&) = delete;
  bool held() const { return held_; }
  // Why a turn alone is refused: other users, or this copy's state.
  static const char* RefusalText();

 private:
  bool held_ = false;
  bool was_alone_ = false;
};

constexpr const char* kDataLockFileName = "KELVO.LCK";
constexpr const char* kOtherUsersMessage = "Other users are working in this directory";
// A copy refused because another works alone there.
constexpr const char* kAloneElsewhereMessage =
    "Another user is working alone in this directory (a utility or a repair); start KELVO again when it is done.";
constexpr const char* kReadOnlyMessage = "This copy of KELVO works read-only: nothing can be changed";
constexpr const char* kLockReplacedMessage = "KELVO.LCK was deleted or replaced: end every copy of KELVO, start again";

}  // namespace kelvo
