// The data directory lock: one copy of the program works on a data
// directory at a time. The lock is an advisory lock on the directory
// itself, which cannot be deleted or replaced under a running copy (a
// renamed directory keeps its lock, as the lock goes with the directory,
// not its name). The file "KELVO.LCK" beside the data files holds the
// holder's process number for whoever looks, is locked as well (for older
// copies that lock only the file) and is removed when the lock is released.
// The system drops the lock even after a crash.
#pragma once

#include <string_view>

namespace kelvo {

// False when another process holds the lock; a refused copy creates
// nothing. True when this process holds it now, and also when no lock can
// be taken at all (a directory that cannot be opened, which the data files
// will report themselves).
bool AcquireDataLock(std::string_view directory = ".");
// Releases the lock and removes the lock file.
void ReleaseDataLock();
bool HoldsDataLock();

constexpr const char* kDataLockFileName = "KELVO.LCK";

}  // namespace kelvo
