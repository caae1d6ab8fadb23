#include "datastore/data_lock.h"

#include <string>

#include "datastore/db/dbase.h"
#include "datastore/record_ops.h"

namespace kelvo {

namespace {
bool g_alone = false;  // a DirectoryAlone lives
}  // namespace

bool JoinDataDirectory(std::string_view directory, int wait_ms) {
  std::string dir(directory.empty() ? std::string_view(".") : directory);
  const std::string prefix = dir == "." ? std::string() : dir + '/';
  return DbShareDirectory(prefix + kDataLockFileName, prefix + kSaveLogFileName, wait_ms) != kDbAloneElsewhere;
}

void LeaveDataDirectory() { DbLeaveDirectory(); }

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
