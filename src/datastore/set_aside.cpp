#include "datastore/set_aside.h"

#include "core/error_cell.h"
#include "core/file_services.h"

namespace kelvo {

std::string OldFileName(std::string_view name) {
  std::string base(name.substr(0, name.find('.')));
  return base + ".OLD";
}

bool SetAside::Add(const std::string& name) {
  SetError(0);
  RenameFile(name, OldFileName(name));
  if (IsError()) return false;
  names_.push_back(name);
  return true;
}

void SetAside::PutBack() {
  int saved = ErrorCode();
  for (auto it = names_.rbegin(); it != names_.rend(); ++it) {
    RemoveIfPresent(*it);
    RenameFile(OldFileName(*it), *it);
  }
  names_.clear();
  SetError(saved);
}

void SetAside::Discard() {
  int saved = ErrorCode();
  for (const std::string& name : names_) DeleteFile(OldFileName(name));
  names_.clear();
  SetError(saved);
}

void RemoveIfPresent(const std::string& name) {
  int saved = ErrorCode();
  if (FileExists(name)) DeleteFile(name);
  SetError(saved);
}

}  // namespace kelvo
