/*
 * Runs `kelvo report`: reads the command line against the options of every report, finds the named
 * report, and fills that report's selection form from the options as though they were typed on its
 * screen. The steps run in a fixed order: arguments are checked before the data session opens;
 * then the form is loaded, indexes and defaults are set and `prepare` runs; then the options are
 * put into their fields, each field's `field_left` hook runs, and `check` runs last. Before each
 * step that reads data files, the error cell is cleared with `SetError(0)` and tested afterwards
 * with `IsError`. The output is opened only after all of this passes, and its status comes from
 * `WriteReportAs`.
 */
#include "cli/report_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "cli/arguments.h"
#include "cli/command_output.h"
#include "cli/data_session.h"
#include "cli/report_formats.h"
#include "cli/report_names.h"
#include "core/cp437.h"
#include "core/error_cell.h"
#include "core/message_texts.h"
#include "data_screens/report/output_name.h"
#include "data_screens/report/report_engine.h"
#include "formdata/field_types.h"
#include "platform/signals.h"

namespace kelvo::cli {
namespace {

constexpr std::string_view kCommand = "report";
// Shown after the option and its value when the form refuses that value; the date text is used for
// date fields.
constexpr std::string_view kInvalidDate = "Invalid date - please try again!";
constexpr std::string_view kInvalidEntry = "Invalid entry - please try again!";
constexpr std::string_view kReadError = "Error reading data files";

// Every option any report takes, and the common ones; an option means the
// same (and takes a value or not) in every report that has it.
std::vector<OptionSpec> AllOptions() {
  // The common options come first, and a name already listed is never added again, so an option
  // shared by several reports (such as "--from") appears once; it takes a value unless its kind is
  // a switch.
  std::vector<OptionSpec> specs = {{"-o", true}, {"--output", true}, {"--format", true}};
  for (const ReportName& report : ReportNames()) {
    for (const ReportOption& option : report.options) {
      if (std::none_of(specs.begin(), specs.end(), [&](const OptionSpec& s) { return s.name == option.name; }))
        specs.push_back({option.name, option.kind != OptionKind::kSwitch});
    }
  }
  return specs;
}

std::string OptionLine(const ReportOption& option) {
  // The name and its value placeholder are padded to 24 columns so the help texts line up; for
  // example "  --from DATE" is 13 characters and gets 11 spaces, while a longer left part is
  // followed by just two spaces.
  std::string left = "  " + std::string(option.name);
  if (!option.value.empty()) left += " " + std::string(option.value);
  if (left.size() < 24)
    left.resize(24, ' ');
  else
    left += "  ";
  return left + std::string(option.help) + "\n";
}

std::string ReportHelp(const ReportName& report) {
  std::string text = "  " + std::string(report.name);
  // The name is padded to column 20, or followed by two spaces when it is longer; "  audit-trail"
  // (13 characters) becomes 20 wide.
  text.resize(std::max<std::size_t>(text.size() + 2, 20), ' ');
  text += std::string(report.summary) + "\n";
  for (const ReportOption& option : report.options) text += "  " + OptionLine(option);
  return text;
}

// YYYY-MM-DD as the form's MM-DD-YYYY; any other text as typed.
std::string FormDate(const std::string& value) {
  // Only the two dashes are checked, not the digits; characters 5-6 become the month, 8-9 the day
  // and 0-3 the year, and the form's date check judges the result.
  if (value.size() == 10 && value[4] == '-' && value[7] == '-')
    return value.substr(5, 2) + "-" + value.substr(8, 2) + "-" + value.substr(0, 4);
  return value;
}

// Where the report goes: standard output or a file opened by its full path.
struct Destination {
  int handle = STDOUT_FILENO;
  std::string path;  // empty: standard output
  bool Opened() const { return handle >= 0; }
};

}  // namespace

std::string ReportUsage() {
  std::string text =
      "Usage: kelvo report NAME [OPTIONS] [DATA-DIRECTORY]\n"
      "Writes one report of the records in DATA-DIRECTORY (without it, the current\n"
      "directory) to standard output or a file. Options and the directory may come\n"
      "in any order; \"--\" ends the options. Dates are YYYY-MM-DD or MM-DD-YYYY.\n"
      "\n"
      "  -o, --output FILE       write to FILE instead of standard output\n"
      "  --format text|csv|pdf   text (default): the report as the screens write it to\n"
      "                          a file; csv: its detail lines as CSV; pdf: its pages\n"
      "  -h, --help              show this text (after NAME: that report's options)\n"
      "\n"
      "Reports and their options:\n";
  for (const ReportName& report : ReportNames()) text += ReportHelp(report);
  text +=
      "\n"
      "Exit status: 0 written, 1 refused or failed, 2 wrong command line.\n";
  return text;
}

int RunReportCommand(const std::vector<std::string>& args) {
  const Arguments parsed = ParseArguments(args, AllOptions());
  const ReportName* report = parsed.operands.empty() ? nullptr : FindReport(parsed.operands[0]);
  // With --help, the general usage is printed and the command succeeds when no known report is
  // named or the line did not parse; a known report gets its own help below.
  if (parsed.help && (report == nullptr || !parsed.error.empty())) {
    std::fputs(ReportUsage().c_str(), stdout);
    return kStatusOk;
  }
  auto usage_error = [](const std::string& why) {
    Complain(kCommand, why);
    std::fputs("Try \"kelvo report --help\".\n", stderr);
    return kStatusUsage;
  };
  if (!parsed.error.empty()) return usage_error(parsed.error);
  if (parsed.operands.empty()) return usage_error("which report? (a NAME is needed)");
  if (report == nullptr) return usage_error("no report is named \"" + parsed.operands[0] + "\"");
  if (parsed.help) {
    std::fputs(("Usage: kelvo report " + std::string(report->name) +
                " [OPTIONS] [DATA-DIRECTORY]\n  -o, --output FILE, --format text|csv|pdf, and:\n" + ReportHelp(*report))
                   .c_str(),
               stdout);
    return kStatusOk;
  }
  // Operand 0 is the report name and operand 1 the directory, so a third operand is a usage error.
  if (parsed.operands.size() > 2)
    return usage_error("more than one data directory given (\"" + parsed.operands[1] + "\" and \"" +
                       parsed.operands[2] + "\")");
  const std::string directory = parsed.operands.size() > 1 ? parsed.operands[1] : std::string();

  // The selection: each option given, by the field it fills.
  std::map<int, std::pair<const ReportOption*, std::string>> selection;
  // The map is keyed by field, so options are applied in field order, and an option given twice
  // fills its field once, with the last value seen.
  for (const auto& [name, value] : parsed.options) {
    if (name == "-o" || name == "--output" || name == "--format") continue;
    auto it = std::find_if(report->options.begin(), report->options.end(),
                           [&](const ReportOption& o) { return o.name == name; });
    if (it == report->options.end())
      return usage_error("the " + std::string(report->name) + " report has no option \"" + name + "\"");
    selection[it->field] = {&*it, value};
  }
  ReportFormat format = ReportFormat::kText;
  if (const std::string* f = parsed.Value("--format")) {
    if (!ParseReportFormat(*f, format)) return usage_error("unknown format \"" + *f + "\" (text, csv or pdf)");
  }
  std::string output_path;
  // The last -o or --output given wins; "-" or no value means standard output, shown by an empty
  // path.
  for (const auto& [name, value] : parsed.options)
    if (name == "-o" || name == "--output") output_path = value;
  if (!output_path.empty() && output_path != "-") {
    std::error_code ec;
    // The path is resolved against the working directory as it stands before the data session
    // opens.
    output_path = std::filesystem::absolute(output_path, ec).string();
  } else {
    output_path.clear();
  }

  DataSession session;
  if (int status = session.Open(kCommand, directory); status != kStatusOk) return status;

  const ReportDefinition definition = report->definition();
  ReportForm form;
  if (!form.Load(definition.form)) {
    Complain(kCommand, MessageText(msg::kSupportFileError));
    return kStatusFailed;
  }
  // Indexes and defaults are set before `prepare`; the error cell is cleared first, so `IsError`
  // reflects only what `prepare` read.
  SetReportIndexes(definition);
  form.SetDefaults(definition);
  SetError(0);
  const std::string not_ready = definition.prepare ? definition.prepare(form) : std::string();
  if (IsError()) {
    Complain(kCommand, kReadError);
    return kStatusFailed;
  }
  if (!not_ready.empty()) {
    Complain(kCommand, not_ready);
    return kStatusFailed;
  }
  // The options go into their fields in the form's order, checked as the
  // form checks what is typed; then each field is left as on the screen.
  for (const auto& [field, given] : selection) {
    const auto& [option, value] = given;
    // A switch is always answered "Y"; a date is first turned into MM-DD-YYYY; text is converted
    // to code page 437, the form's encoding.
    std::string text = option->kind == OptionKind::kSwitch ? "Y"
                       : option->kind == OptionKind::kDate ? FormDate(value)
                                                           : Utf8ToCp437(value);
    // The width is compared in code page 437 bytes, so a 4-character value for a 3-wide field is
    // refused before `Put` is called.
    const bool too_long = static_cast<int>(text.size()) > form.Width(field);
    if (too_long || form.Put(field, text) != check::kPassed) {
      Complain(kCommand, std::string(option->name) + " \"" + value +
                             "\": " + std::string(form.IsDate(field) ? kInvalidDate : kInvalidEntry));
      // A refused value is a command-line error (status 2), not a failure.
      return kStatusUsage;
    }
  }
  // The hooks run only after every option is in its field, so each hook sees the whole selection;
  // no hook means nothing to run.
  for (const auto& [field, given] : selection) {
    if (!definition.field_left) break;
    SetError(0);
    definition.field_left(form, field);
    if (IsError()) {
      Complain(kCommand, kReadError);
      return kStatusFailed;
    }
  }
  SetError(0);
  // The report's own check comes last; a refusal or a read error stops the command before any
  // output is opened.
  const std::string refusal = definition.check ? definition.check(form) : std::string();
  if (!refusal.empty() || IsError()) {
    Complain(kCommand, refusal.empty() ? std::string(kReadError) : refusal);
    return kStatusFailed;
  }

  CommandOutput output(kCommand);
  if (int status = output.Open(output_path); status != kStatusOk) return status;
  // `Finish` gets an empty text when the report was written, otherwise the message saying what
  // failed.
  return output.Finish(WriteReportAs(format, definition, form, output.handle()));
}

}  // namespace kelvo::cli
