#include "data_screens/write_failure.h"

#include "datastore/db/dbase.h"

namespace kelvo {

std::string WriteFailureMessage(int code, std::string_view what, std::string_view done) {
  std::string tail = ": the " + std::string(what) + " was not " + std::string(done);
  if (code == dberr::kDiskFull) return "Disk is full" + tail;
  return "Error " + std::to_string(code) + " occurred while writing" + tail;
}

}  // namespace kelvo
