// Which typed output file names a report refuses before it writes anything:
// names with blanks, and the names of the program's own data and support
// files, which a report would otherwise overwrite (destroying the records).
#pragma once

#include <string>
#include <string_view>

namespace kelvo {

// The message that refuses the name, or an empty text when it may be used.
std::string OutputNameRefusal(std::string_view name);

}  // namespace kelvo
