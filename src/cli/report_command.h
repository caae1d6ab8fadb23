// `kelvo report NAME [options] [DIR]`: one report of the data directory
// DIR, its selection given by options, written to standard output or a
// file as text (the bytes the screens write to a file), CSV or PDF.
#pragma once

#include <string>
#include <vector>

namespace kelvo::cli {

int RunReportCommand(const std::vector<std::string>& args);
std::string ReportUsage();

}  // namespace kelvo::cli
