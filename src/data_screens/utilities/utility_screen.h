// What the compress and reindex screens share: their opening screen, the
// free-space check, and the boxes and tones that end a run.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kelvo {

struct UtilityTexts {
  std::string_view title;                       // row 1, column 28
  std::array<std::string_view, 4> explanation;  // rows 6..9, column 15
  std::string_view esc_caption;                 // beside the Esc button
  std::string_view no_space_message;            // the free-space refusal
  std::string_view failure_line;                // first line of the failure box
  std::string_view failure_advice;              // second line of the failure box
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

// End of a run: the failure box (waits for a key) or the success tones.
void ShowUtilityFailure(const UtilityTexts& texts);
void SoundUtilitySuccess();

}  // namespace kelvo
