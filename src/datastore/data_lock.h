// The data directory lock: one copy of the program works on a data
// directory at a time. The lock is an advisory lock on the file "KELVO.LCK"
// in that directory, held until ReleaseDataLock or the end of the process
// (the system drops it even after a crash).
#pragma once

#include <string_view>

namespace kelvo {

// False when another process holds the lock. True when this process holds
// it now, and also when no lock can be taken at all (a directory where the
// lock file cannot be made, which the data files will report themselves).
bool AcquireDataLock(std::string_view directory = ".");
void ReleaseDataLock();
bool HoldsDataLock();

constexpr const char* kDataLockFileName = "KELVO.LCK";

}  // namespace kelvo
