// `kelvo export TABLE [DIR]`: a table of the data directory as CSV (UTF-8,
// the dBASE field names as header, deleted records left out, dates as
// YYYY-MM-DD, numbers as stored without their padding).
#pragma once

#include <string>
#include <vector>

namespace kelvo::cli {

int RunExportCommand(const std::vector<std::string>& args);
std::string ExportUsage();

}  // namespace kelvo::cli
