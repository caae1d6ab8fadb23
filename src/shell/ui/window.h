// The window stack: boxed areas popped over the screen, each restoring
// exactly what it covered when it is closed. Windows nest strictly.
#pragma once

namespace kelvo {

constexpr int kMaxWindows = 10;

// open != 0 pushes a window over top..bottom, left..right (plus a shadow
// one row below and two columns right) and returns its level; level 0 means
// the next free level. open == 0 pops: level 0 means the newest; a rectangle
// of all zeros restores the one remembered for the level. Returns the level
// acted on, or 0 when the call was ignored (level outside 1..10).
int WindowBox(int level, int open, int top, int left, int bottom, int right, int frame_attr, int fill_attr);
// Closes the newest window.
void CloseWindow();
int WindowLevel();
// Forgets every window without restoring (start-up and tests).
void ResetWindows();

}  // namespace kelvo
