// The shared message boxes and prompts: red boxes for messages, grey boxes
// for questions and notices, each with a dark shadow; the clock, the mode
// and record-status labels of the top line, and the Add/Browse/Search menu.
#pragma once

#include <string>
#include <string_view>

#include "core/message_texts.h"
#include "shell/ui/window.h"

namespace kelvo {

// Shows the text in a red box, sounds 220 Hz and waits for any key or
// mouse button.
void PressAnyKey(std::string_view text);
// The same for a text that may be longer than one line of the box: its
// words go on as many lines as they need (up to eight).
void PressAnyKeyWrapped(std::string_view text);
// True for yes (Y, left button), false for no (N, Esc, other buttons);
// Enter takes the preset answer, shown in the box.
bool AskYesNo(std::string_view question, bool yes_preset = true);

// The clock at row 1, column 71: redrawn when the minute changed or force.
void ShowClock(bool force = false);
// "hh:mm am" as the clock shows it, e.g. " 9:05 am", "12:07 am".
std::string ClockText(int hour, int minute);

// 1 Add, 2 Browse, anything else Search; row 1 column 1.
void ShowModeLabel(int mode);
// " Closed " or " Open   " at row 1, column 10.
void ShowRecordStatus(bool closed);
// 1 Add, 2 Browse, 3 Search, -1 cancelled.
int ModeMenu();

// A grey notice window ("..., please wait") while work goes on; closed with
// CloseNotice.
void OpenNotice(std::string_view text);
void CloseNotice();

// Sounds used across the program.
void SuccessTone();     // a save or a long operation finished
void EndOfTableTone();  // a refused move past either end of a table

}  // namespace kelvo
