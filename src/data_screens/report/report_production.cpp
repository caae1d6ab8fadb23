#include "data_screens/report/report_production.h"

#include "core/error_cell.h"
#include "data_screens/report/report_settings.h"

namespace kelvo {
namespace {

constexpr char kFormFeed = '\f';

// Printer status codes that mean "off line" (write fault, out of paper).
constexpr int kPrinterWriteFault = 25;
constexpr int kPrinterOutOfPaper = 27;

}  // namespace

std::string ReportTitle(const ReportDefinition& definition, const ReportForm& form) {
  return definition.title_of ? definition.title_of(form) : definition.title;
}

ReportEnd ProduceReport(const ReportDefinition& definition, ReportForm& form, ReportOutput& output,
                        const ReportProduction& how) {
  const std::string title = ReportTitle(definition, form);
  ReportRun run(definition, output, title, how.printer, how.keyboard);
  if (how.rows_only) {
    // CSV: a header row, then the body's rows; no pages, no closing line.
    run.SetRowsOnly();
    SetError(0);
    run.HeaderRow();
    if (definition.body) definition.body(form, run);
    const int data_error = ErrorCode();
    output.Flush();
    const int code = output.Error() != 0 ? output.Error() : data_error;
    if (code != 0) return {ReportEnd::Kind::kWriteError, code};
    return {};
  }
  if (output.IsOpen() && how.printer) {
    PrintString which = definition.print_string;
    if (which == PrintString::kByWidth)
      which = definition.width == 132 ? PrintString::kCondensed : PrintString::kNormal;
    output.Write(which == PrintString::kCondensed ? CondensedPrintString() : NormalPrintString());
  }
  if (output.IsOpen()) {
    if (definition.paged) output.Write(PageHeaderText(definition.width, title, 1));
    output.Flush();
  }
  ReportEnd end;
  const int first = output.Error();
  if (first == kPrinterWriteFault || first == kPrinterOutOfPaper) {
    end = {ReportEnd::Kind::kOffLine, first};
  } else if (first != 0) {
    end = {ReportEnd::Kind::kOpenError, first};
  } else {
    // The header went out: the headings, then the report's own data loop.
    SetError(0);
    run.WriteHeadings();
    if (definition.body) definition.body(form, run);
    const int data_error = ErrorCode();
    if (run.Halted()) {
      end = {ReportEnd::Kind::kHalted, err::kGeneral};
    } else {
      if (data_error == 0 && output.Error() == 0) {
        if (definition.paged)
          output.Write("\r\n " + std::to_string(run.Items()) + " items reported - end of report\r\n");
        else
          output.Write("\r\n");
        output.Write(std::string(1, kFormFeed));
        output.Flush();
      }
      const int code = output.Error() != 0 ? output.Error() : data_error;
      if (code != 0) end = {ReportEnd::Kind::kWriteError, code};
    }
  }
  // The printer gets its normal print again, however the run ended.
  if (how.printer && output.IsOpen()) output.Write(NormalPrintString());
  return end;
}

}  // namespace kelvo
