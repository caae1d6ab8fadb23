// The production of a report: everything a run writes once its selection
// is made and its output is open (print strings, page headers, column
// headings, the report's data loop, the closing line). The selection form
// on the screen and the command line both produce their reports here; each
// tells the user about the end in its own way.
#pragma once

#include <string>

#include "data_screens/report/report_engine.h"
#include "data_screens/report/report_output.h"

namespace kelvo {

struct ReportEnd {
  enum class Kind {
    kComplete,
    kOffLine,     // the printer reported a write fault or paper out at the first header
    kOpenError,   // the output failed at the first header ("Error N occurred")
    kHalted,      // Esc during the run
    kWriteError,  // a data or write error in the body ("Error creating report")
  };
  Kind kind = Kind::kComplete;
  int code = 0;  // the error code; err::kGeneral when halted
};

struct ReportProduction {
  bool printer = false;    // the output is the printer device
  bool keyboard = true;    // Esc halts the run
  bool rows_only = false;  // CSV: the header row and the detail rows only
};

// The report's title for the selection made.
std::string ReportTitle(const ReportDefinition& definition, const ReportForm& form);

// Writes the whole report into the output opened by the caller (which
// closes it afterwards); the normal print string ends every printer run.
ReportEnd ProduceReport(const ReportDefinition& definition, ReportForm& form, ReportOutput& output,
                        const ReportProduction& how);

}  // namespace kelvo
