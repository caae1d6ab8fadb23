// The reports the command line runs, by name: each entry names the report's
// definition (the same one the report menu runs) and the options that fill
// its selection form. A new report is one more entry.
#pragma once

#include <string_view>
#include <vector>

#include "data_screens/report/report_engine.h"

namespace kelvo::cli {

enum class OptionKind {
  kText,    // a text typed into the field
  kDate,    // YYYY-MM-DD or MM-DD-YYYY, typed into a date field
  kSwitch,  // a Y/N field answered "Y"
};

struct ReportOption {
  std::string_view name;  // "--from"
  int field;              // the selection form's field it fills
  OptionKind kind;
  std::string_view value;  // what the value is, for the usage ("TYPE")
  std::string_view help;
};

struct ReportName {
  std::string_view name;
  ReportDefinition (*definition)();
  std::string_view summary;
  std::vector<ReportOption> options;
};

const std::vector<ReportName>& ReportNames();
// nullptr when no report has the name.
const ReportName* FindReport(std::string_view name);

}  // namespace kelvo::cli
