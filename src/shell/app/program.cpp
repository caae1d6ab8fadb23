#include "shell/app/program.h"

namespace kelvo {

int RunProgram(int, char**) { return 0; }

}  // namespace kelvo
