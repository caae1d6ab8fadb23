// CSV as RFC 4180 has it: fields separated by commas, a field quoted (its
// quotes doubled) when it holds a comma, a quote, CR or LF, and every
// record ended with CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

void AppendCsvField(std::string& out, std::string_view field);
void AppendCsvRecord(std::string& out, const std::vector<std::string>& fields);

}  // namespace kelvo
