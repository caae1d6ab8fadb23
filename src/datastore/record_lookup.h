// Whether a name is on file in a table, as the screens check a customer,
// a technician or a refrigerant typed into a field.
#pragma once

#include <string_view>

namespace kelvo {

// True when the table's first index, which begins with `field`, leads to a
// record whose field holds `name` (letter case and trailing blanks aside).
// The first index becomes current. False on a data error too, which stays
// in the error cell.
bool RecordOnFile(int table, int field, std::string_view name);

}  // namespace kelvo
