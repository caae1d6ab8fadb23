// Program entry: start-up checks, the main menu loop and the orderly
// shut-down.
#pragma once

namespace kelvo {

int RunProgram(int argc, char** argv);

}  // namespace kelvo
