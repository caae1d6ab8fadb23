// The data directory's copies: any number of copies of the program work
// on one data directory at once, each joined through the lock file
// "KELVO.LCK" beside the data files (byte-range locks the file system
// keeps, so that the directory may also sit on a network file system with
// POSIX locks). Saves take turns; work that needs the directory alone (the
// utilities, the start-up repair, the program's settings) runs only while
// no other copy is there. The file stays: the copies of a later run use it
// again. The system drops a copy's locks when it ends, even in a crash.
#pragma once

#include <string_view>

namespace kelvo {

// False when another copy works alone in the directory (a utility, the
// start-up repair) and did not finish within a few seconds; a refused copy
// touches no data file. True when joined, and also when no lock can be
// taken at all (a directory that cannot be written, which the data files
// will report themselves): the copy then works as the only one.
bool JoinDataDirectory(std::string_view directory = ".", int wait_ms = 3000);
void LeaveDataDirectory();
// True when the copy works unlocked: the lock file could not be used (its
// file system keeps no locks, or it cannot be made), so other copies on
// the directory would not see this one.
bool DataDirectoryUnlocked();

// The directory alone while one lives: held() is false when other copies
// work there (say kOtherUsersMessage and do nothing).
class DirectoryAlone {
 public:
  DirectoryAlone();
  ~DirectoryAlone();
  DirectoryAlone(const DirectoryAlone&) = delete;
  DirectoryAlone& operator=(const DirectoryAlone&) = delete;
  bool held() const { return held_; }

 private:
  bool held_ = false;
  bool was_alone_ = false;
};

constexpr const char* kDataLockFileName = "KELVO.LCK";
constexpr const char* kOtherUsersMessage = "Other users are working in this directory";
// A copy refused because another works alone there.
constexpr const char* kAloneElsewhereMessage =
    "Another user is working alone in this directory (a utility or a repair); start KELVO again when it is done.";

}  // namespace kelvo
