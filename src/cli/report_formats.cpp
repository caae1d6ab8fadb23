#include "cli/report_formats.h"

#include "data_screens/report/report_output.h"
#include "data_screens/report/report_production.h"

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

// The text report, byte for byte as the screens write it to a file.
std::string WriteText(const ReportDefinition& definition, ReportForm& form, int handle) {
  ReportOutput output;
  output.Adopt(handle, false);
  ReportEnd end = ProduceReport(definition, form, output, {.printer = false, .keyboard = false});
  output.Close();
  if (end.kind == ReportEnd::Kind::kComplete && output.Error() != 0)
    end = {ReportEnd::Kind::kWriteError, output.Error()};
  return EndMessage(end);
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
    case ReportFormat::kPdf:
      break;
  }
  return "this format is not available yet";
}

}  // namespace kelvo::cli
