// The forms a report is written in from the command line: the text the
// screens write to a file, CSV of its detail lines, or PDF pages.
#pragma once

#include <string>
#include <string_view>

#include "data_screens/report/report_engine.h"

namespace kelvo::cli {

enum class ReportFormat { kText, kCsv, kPdf };

bool ParseReportFormat(std::string_view name, ReportFormat& format);

// Writes the report for the selection in `form` to the open handle (left
// open). An empty text when it was written, else what went wrong.
std::string WriteReportAs(ReportFormat format, const ReportDefinition& definition, ReportForm& form, int handle);

}  // namespace kelvo::cli
