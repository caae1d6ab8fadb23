// Program entry: start-up checks, the main menu loop and the orderly
// shut-down.
#pragma once

namespace kelvo {

int RunProgram(int argc, char** argv);

// The main menu loop: the menu, the chosen module, and the exit question on
// Esc. choice: in, the item highlighted first; out, -1 once the user has
// confirmed the exit or a module's data error ended the program.
void RunMainLoop(int& choice);

}  // namespace kelvo
