#include "shell/app/data_startup.h"

#include "datastore/catalogue.h"
#include "datastore/record_ops.h"
#include "screen/toolbox.h"
#include "shell/app/startup.h"

namespace kelvo {

int OpenDataFilesWithNotice() {
  if (TakeCreationNotice()) {
    TeletypeLine("");
    TeletypeLine("Creating data files, please wait...");
    FlushScreen();
  }
  return OpenDataFiles();
}

DataStartup PrepareDataFiles() {
  InitCatalogue();
  OpenDataFilesWithNotice();
  if (IsError()) {
    return {false, "Error " + std::to_string(ErrorCode()) + " occurred while creating/opening datafiles"};
  }
  CloseAllTables();
  // The configuration and printer tables are created here when missing.
  OpenTable(kConfiguration);
  if (!IsError()) OpenTable(kPrinters);
  if (IsError()) {
    return {false, "Error " + std::to_string(ErrorCode()) + " occurred while creating/opening datafiles"};
  }
  CloseAllTables();
  SetError(0);
  return {true, {}};
}

void CloseDataFilesOnExit() {
  int code = ErrorCode();
  CloseAllTables();
  SetError(code);
}

}  // namespace kelvo
