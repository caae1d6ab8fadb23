#include "cli/report_formats.h"

#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/pdf_pages.h"
#include "data_screens/report/report_output.h"
#include "data_screens/report/report_production.h"
#include "data_screens/report/report_settings.h"

namespace kelvo::cli {
namespace {

std::string EndMessage(const ReportEnd& end) {
  switch (end.kind) {
    case ReportEnd::Kind::kComplete:
      return {};
    case ReportEnd::Kind::kOpenError:
    case ReportEnd::Kind::kOffLine:
      return "Error " + std::to_string(end.code) + " occurred";
    case ReportEnd::Kind::kHalted:
    case ReportEnd::Kind::kWriteError:
      break;
  }
  return "Error creating report";
}

// The text report, byte for byte as the screens write it to a file; or,
// with rows_only, its CSV rows.
std::string WriteText(const ReportDefinition& definition, ReportForm& form, int handle, bool rows_only = false) {
  ReportOutput output;
  output.Adopt(handle, false);
  ReportEnd end =
      ProduceReport(definition, form, output, {.printer = false, .keyboard = false, .rows_only = rows_only});
  output.Close();
  if (end.kind == ReportEnd::Kind::kComplete && output.Error() != 0)
    end = {ReportEnd::Kind::kWriteError, output.Error()};
  return EndMessage(end);
}

// The text report set on PDF pages: the text is written to a scratch file
// first, then laid out.
std::string WritePdf(const ReportDefinition& definition, ReportForm& form, int handle) {
  FILE* scratch = std::tmpfile();
  if (scratch == nullptr) return std::string("no scratch file: ") + std::strerror(errno);
  std::string failure = WriteText(definition, form, fileno(scratch));
  std::string text;
  if (failure.empty()) {
    std::rewind(scratch);
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, scratch)) > 0;) text.append(buffer, n);
    if (std::ferror(scratch)) failure = "Error creating report";
  }
  std::fclose(scratch);
  if (!failure.empty()) return failure;
  // A page holds the lines of the sheet the printer's page length sets.
  LinesPerPage();
  return WritePdfPages(text, definition.width, CurrentReportSettings().page_length, handle);
}

}  // namespace

bool ParseReportFormat(std::string_view name, ReportFormat& format) {
  if (name == "text") {
    format = ReportFormat::kText;
  } else if (name == "csv") {
    format = ReportFormat::kCsv;
  } else if (name == "pdf") {
    format = ReportFormat::kPdf;
  } else {
    return false;
  }
  return true;
}

std::string WriteReportAs(ReportFormat format, const ReportDefinition& definition, ReportForm& form, int handle) {
  switch (format) {
    case ReportFormat::kText:
      return WriteText(definition, form, handle);
    case ReportFormat::kCsv:
      return WriteText(definition, form, handle, true);
    case ReportFormat::kPdf:
      return WritePdf(definition, form, handle);
  }
  return {};
}

}  // namespace kelvo::cli
