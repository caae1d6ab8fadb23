// Keyboard and mouse merged into one key code: the key waiting, or a held
// mouse button with the pointer's cell; the insert lock and stuffed keys.
#pragma once

#include <string_view>

#include "platform/console.h"
#include "platform/key_codes.h"

namespace kelvo {

// Result true (and the mouse routines active) when a mouse is present.
bool MouseReset();
bool MousePresent();
// Never waits for long. A waiting key as its code; else, with exactly one
// mouse button held, 1000/1001/1002 and the pointer's row and column; else 0.
int GetKeyOrClick(int& row, int& col);
// Work done while the program waits for a key and none came (the data
// layer's checkpoint after a quiet spell); none by default.
void SetIdleWork(void (*work)());
// Work around the wait itself: leave before the program waits for a key,
// enter when it goes on (the data layer's turn to read among several
// copies of the program). None by default.
void SetWaitWork(void (*leave)(), void (*enter)());
int GetKeyOrClick();
// Puts a key the program took while it waited for something else back in
// line: the next GetKeyOrClick returns it (after any keys put back before).
void PutBackKey(int key);
void WaitMouseRelease();
MousePressInfo MousePresses(int button);
MouseStatus MouseState();
void SetMouseWindow(int top, int left, int bottom, int right);
void HideMouse();
void ShowMouse();
// The keyboard's insert lock, as the PC keeps it among its keyboard flags:
// Ins in any form toggles it, and every form editing session starts in it,
// so the mode chosen stays from one form and screen to the next.
bool InsertLock();
void SetInsertLock(bool on);
// Replaces the keyboard buffer with the text's keystrokes: each character
// one key; a NUL followed by a character one extended key with that scan
// code. At most 15 keystrokes.
void StuffKeys(std::string_view keys);

}  // namespace kelvo
