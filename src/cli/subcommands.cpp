#include "cli/subcommands.h"

#include "cli/export_command.h"
#include "cli/report_command.h"

namespace kelvo::cli {

bool IsSubcommand(std::string_view first_argument) { return first_argument == "report" || first_argument == "export"; }

int RunSubcommand(const std::vector<std::string>& args) {
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args.front() == "export") return RunExportCommand(rest);
  return RunReportCommand(rest);
}

}  // namespace kelvo::cli
