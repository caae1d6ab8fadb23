#include "datastore/data_lock.h"

#include <string>

#include "datastore/db/dbase.h"
#include "datastore/record_ops.h"

namespace kelvo {

namespace {
bool g_alone = false;     // a DirectoryAlone lives
bool g_unlocked = false;  // joined without locks
}  // namespace

bool JoinDataDirectory(std::string_view directory, int wait_ms) {
  std::string dir(directory.empty() ? std::string_view(".") : directory);
  const std::string prefix = dir == "." ? std::string() : dir + '/';
  const int code = DbShareDirectory(prefix + kDataLockFileName, prefix + kSaveLogFileName, wait_ms);
  g_unlocked = code != 0 && code != kDbAloneElsewhere;
  return code != kDbAloneElsewhere;
}

void LeaveDataDirectory() {
  DbLeaveDirectory();
  g_unlocked = false;
}

bool DataDirectoryUnlocked() { return g_unlocked; }

DirectoryAlone::DirectoryAlone() : was_alone_(g_alone) {
  held_ = was_alone_ || DbTryAlone();
  if (held_) g_alone = true;
}

DirectoryAlone::~DirectoryAlone() {
  if (!held_ || was_alone_) return;
  g_alone = false;
  DbEndAlone();
}

}  // namespace kelvo
