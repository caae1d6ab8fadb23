/*
 * Derives the ".OLD" name of a set-aside file and removes leftover files without changing the
 * error cell.
 */
#include "datastore/set_aside.h"

#include "core/error_cell.h"
#include "core/file_services.h"

namespace kelvo {

std::string OldFileName(std::string_view name) {
  std::string base(name.substr(0, name.find('.')));
  return base + ".OLD";
}

void RemoveIfPresent(const std::string& name) {
  // Saved first so that a failing existence check or delete leaves the caller's code in place.
  int saved = ErrorCode();
  if (FileExists(name)) DeleteFile(name);
  SetError(saved);
}

}  // namespace kelvo
