// Files renamed to their ".OLD" names while a utility rebuilds them, so
// that a failed run can put them back and a successful one delete them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// "KVINVENT.DBF" -> "KVINVENT.OLD".
std::string OldFileName(std::string_view name);

class SetAside {
 public:
  // Renames name to its ".OLD" name; false (error cell set) on failure.
  bool Add(const std::string& name);
  // Puts every set-aside file back under its own name, replacing any new
  // file of that name; the error cell is left as it was.
  void PutBack();
  // Deletes the set-aside files.
  void Discard();

 private:
  std::vector<std::string> names_;
};

// Deletes a file if it exists, leaving the error cell as it was.
void RemoveIfPresent(const std::string& name);

}  // namespace kelvo
