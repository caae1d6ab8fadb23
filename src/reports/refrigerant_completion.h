// Completion of a typed refrigerant type to the first type on file that is
// not below it, as the transaction screens complete theirs.
#pragma once

#include <string>
#include <string_view>

namespace kelvo {

// Makes index 1 of the refrigerant table current and gives the first
// stored type not below `typed` (the last type when none is; `typed` itself
// when the table is empty). A data error is left in the error cell.
std::string NearestRefrigerantType(std::string_view typed);

}  // namespace kelvo
