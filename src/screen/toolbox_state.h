// Putting the toolbox back to its state at program start.
#pragma once

namespace kelvo {

// Puts the screen, cursor, adapter type, keyboard buffer, mouse and error
// cell back to their state at program start (used when a console is
// installed), and connects the printer devices to the printer ports.
void ResetToolboxState();
void ResetScreenState();
void ResetInputState();

}  // namespace kelvo
