// Text routines shared by every layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvo {

bool IsBlank(std::string_view text);       // empty, or only blanks and NULs
int FirstCharCode(std::string_view text);  // -1 for an empty text
std::int32_t ParseInteger(std::string_view text);
std::string ProperCase(std::string_view text);
std::string UpperCase(std::string_view text);
std::string TrimRight(std::string_view text);
// The same without a copy.
std::string_view TrimmedRight(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string PadRight(std::string_view text, std::size_t width);  // cut or blank-pad

}  // namespace kelvo
