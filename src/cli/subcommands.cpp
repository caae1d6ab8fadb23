#include "cli/subcommands.h"

#include <exception>

#include "cli/data_session.h"
#include "cli/export_command.h"
#include "cli/report_command.h"
#include "platform/signals.h"
#include "screen/shutdown_request.h"

namespace kelvo::cli {

bool IsSubcommand(std::string_view first_argument) { return first_argument == "report" || first_argument == "export"; }

int RunSubcommand(const std::vector<std::string>& args) {
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  try {
    if (args.front() == "export") return RunExportCommand(rest);
    return RunReportCommand(rest);
  } catch (const ShutdownRequest&) {
    // A signal during the repair of the data files: they are closed in
    // order on the way out.
    Complain(args.front(), "halted");
    return 128 + ShutdownSignal();
  } catch (const std::exception& failure) {
    Complain(args.front(), std::string("stopped: ") + failure.what());
    return kStatusFailed;
  }
}

}  // namespace kelvo::cli
