#include "cli/data_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/error_cell.h"
#include "core/file_services.h"
#include "data_screens/report/report_settings.h"
#include "datastore/catalogue.h"
#include "datastore/data_lock.h"
#include "formdata/support_files.h"
#include "platform/signals.h"
#include "shell/app/data_startup.h"
#include "shell/app/startup.h"

namespace kelvo::cli {

void Complain(std::string_view command, std::string_view text) {
  std::fprintf(stderr, "kelvo %.*s: %.*s\n", static_cast<int>(command.size()), command.data(),
               static_cast<int>(text.size()), text.data());
}

DataSession::~DataSession() {
  if (!joined_) return;
  CloseDataFilesOnExit();
  LeaveDataDirectory();
}

int DataSession::Open(std::string_view command, const std::string& directory) {
  // Ctrl-C or SIGTERM halts a report between two records; the unfinished
  // output is then removed.
  InstallSignalHandlers();
  if (const char* dir = std::getenv("KELVO_SUPPORT_DIR")) {
    SetSupportDirectory(dir);
  } else {
    SetSupportDirectory(KELVO_SUPPORT_DIR);
  }
  const std::string shown = directory.empty() ? std::string(".") : directory;
  if (!directory.empty()) {
    struct stat st {};
    if (::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      Complain(command, "no data directory \"" + directory + "\"");
      return kStatusFailed;
    }
    if (::chdir(directory.c_str()) != 0) {
      Complain(command, "cannot use the data directory \"" + directory + "\": " + std::strerror(errno));
      return kStatusFailed;
    }
  }
  // A run from the command line reads a shop's records; it makes none.
  InitCatalogue();
  if (!FileExists(TableFileName(kRefrigerants))) {
    Complain(command, "\"" + shown + "\" holds no KELVO data files");
    return kStatusFailed;
  }
  if (!SupportFilesPresent()) {
    Complain(command, "Support files not found");
    return kStatusFailed;
  }
  if (const JoinOutcome joined = JoinDataDirectoryAs("."); !JoinRefusalText(joined).empty()) {
    Complain(command, JoinRefusalText(joined));
    return kStatusFailed;
  }
  joined_ = true;
  DataStartup data = PrepareDataFiles([](const std::string&) {});
  for (const std::string& note : data.notes) std::fprintf(stderr, "%s\n", note.c_str());
  if (!data.ok) {
    Complain(command, data.message);
    return kStatusFailed;
  }
  // Without a configuration the pages carry no company name, as printed
  // settings are loaded from it; nothing else depends on it here.
  LoadReportSettings();
  SetError(0);
  if (OpenDataFiles() != 0 || IsError()) {
    Complain(command, "Error reading data files");
    SetError(0);
    return kStatusFailed;
  }
  return kStatusOk;
}

}  // namespace kelvo::cli
