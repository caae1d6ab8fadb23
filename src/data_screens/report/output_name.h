// Which typed output file names a report refuses before it writes anything:
// names with blanks, and the names of the program's own data and support
// files, which a report would otherwise overwrite (destroying the records).
#pragma once

#include <string>
#include <string_view>

namespace kelvo {

// The message that refuses the name, or an empty text when it may be used.
std::string OutputNameRefusal(std::string_view name);

// The refusal of a name that reaches one of the program's own files (by its
// name, or by device and inode through a link), else an empty text. Any
// path is taken; relative names are read from the data directory.
std::string OwnFileRefusal(std::string_view name);

}  // namespace kelvo
