// What the compress and reindex utilities share: their opening screen, the
// free-space check, the file renames to and from ".OLD", and the boxes and
// tones that end a run.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

struct UtilityTexts {
  std::string_view title;                     // row 1, column 28
  std::array<std::string_view, 4> explanation;  // rows 6..9, column 15
  std::string_view esc_caption;               // beside the Esc button
  std::string_view no_space_message;          // the free-space refusal
  std::string_view failure_line;              // first line of the failure box
  std::string_view failure_advice;            // second line of the failure box
};

// Paints the opening screen and waits for F10 (true) or Esc (false); Alt-H
// and the status-bar buttons work meanwhile.
bool RunUtilityOpeningScreen(const UtilityTexts& texts);

// Twice the size of every entry table must fit into the free space of the
// current drive. Otherwise the refusal is shown, the error cell gets 200 and
// the result is false.
bool EnoughSpaceForUtility(const UtilityTexts& texts);

// The free space the check uses; tests may replace the probe (an empty
// function gives the drive's real free space back).
void SetFreeSpaceProbe(std::function<std::int64_t()> probe);

// "KVINVENT.DBF" -> "KVINVENT.OLD".
std::string OldFileName(std::string_view name);

// Files renamed to their ".OLD" names, so that a failed run can put them
// back and a successful one delete them.
class SetAside {
 public:
  // Renames name to its ".OLD" name; false (error cell set) on failure.
  bool Add(const std::string& name);
  // Puts every set-aside file back under its own name, replacing any new
  // file of that name; the error cell is left as it was.
  void PutBack();
  // Deletes the set-aside files.
  void Discard();

 private:
  std::vector<std::string> names_;
};

// Deletes a file if it exists, leaving the error cell as it was.
void RemoveIfPresent(const std::string& name);

// End of a run: the failure box (waits for a key) or the success tones.
void ShowUtilityFailure(const UtilityTexts& texts);
void SoundUtilitySuccess();

}  // namespace kelvo
