// The answer to a save or delete that a failing write (a full disk, a
// failing device) stopped: the record operations put every file back, so
// the screen says what happened and goes on, and the user can free space
// and try again.
#pragma once

#include <string>
#include <string_view>

namespace kelvo {

// "Disk is full: the record was not saved" for a full disk, else "Error 86
// occurred while writing: the record was not saved"; `what` names the
// thing ("record", "configuration") and `done` the work ("saved",
// "deleted").
std::string WriteFailureMessage(int code, std::string_view what = "record", std::string_view done = "saved");
// What the user can do about it, when the message alone does not say
// (empty otherwise): a second message after the first.
std::string WriteFailureAdvice(int code);

}  // namespace kelvo
