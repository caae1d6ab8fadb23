#include "shell/app/startup.h"

#include "core/error_cell.h"
#include "core/file_services.h"
#include "data_screens/report/report_settings.h"
#include "formdata/support_files.h"
#include "screen/input.h"
#include "screen/video.h"
#include "settings/configuration.h"
#include "shell/app/data_startup.h"
#include "shell/ui/messages.h"

namespace kelvo {

StartupOutcome RunStartup(const std::function<void(const std::string&)>& console_line) {
  StartupOutcome outcome;
  MouseReset();
  MonitorType();
  if (DosVersion() < 310) {
    console_line("Sorry, requires DOS 3.10 or higher");
    return outcome;
  }
  if (ExtendHandles(50) != 0) {
    console_line("Error creating extended System or Job File Tables");
    return outcome;
  }
  if (!SupportFilesPresent()) {
    console_line("Support files not found");
    return outcome;
  }
  // From here on every path ends with the exit page unless an error is left
  // in the error cell.
  outcome.exit_page = true;
  DataStartup data = PrepareDataFiles();
  for (const std::string& note : data.notes) console_line(note);
  // Before anything else on the screen: a copy that can only read says so.
  if (!data.warning.empty()) PressAnyKey(data.warning);
  if (!data.ok) {
    if (!data.message.empty()) console_line(data.message);
    return outcome;
  }
  outcome.choice = 0;
  outcome.go_on = true;
  // The first run: the configuration comes before the main menu, and
  // leaving it without a saved configuration ends the program.
  if (ConfigurationMissing()) {
    int result = ConfigureProgram();
    SetError(0);
    if (result != 0) {
      outcome.go_on = false;
      return outcome;
    }
    if (ConfigurationMissing()) {
      outcome.choice = -1;
      return outcome;
    }
  }
  // A failed load leaves no printer port; printer reports then say so.
  LoadReportSettings();
  SetError(0);
  return outcome;
}

}  // namespace kelvo
