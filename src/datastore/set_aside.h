// The names a utility's files take while it rebuilds them: the ".OLD" name
// of a file set aside, and the removal of leftovers.
#pragma once

#include <string>
#include <string_view>

namespace kelvo {

// "KVINVENT.DBF" -> "KVINVENT.OLD".
std::string OldFileName(std::string_view name);

// Deletes a file if it exists, leaving the error cell as it was.
void RemoveIfPresent(const std::string& name);

}  // namespace kelvo
