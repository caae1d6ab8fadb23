#include "shell/app/data_startup.h"

#include "shell/app/startup.h"

namespace kelvo {

DataStartup PrepareDataFiles() { return {true, {}}; }

void CloseDataFilesOnExit() {}

}  // namespace kelvo
