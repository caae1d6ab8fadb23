// The form editor's edit state: twelve 16-bit words owned by the caller
// and handed to every step of EditForm.
#pragma once

#include <cstdint>

namespace kelvo {

struct EditState {
  std::int16_t first = 0;            // 0: index of the form header; fields are first+1..first+count
  std::int16_t current_field = 0;    // 1: the field the cursor is in; callers may set it to jump
  std::int16_t previous_field = 0;   // 2: the field whose entry was last prepared (0: enter again)
  std::int16_t field_changed = 0;    // 3: -1 once the current field's text changed
  std::int16_t key = 0;              // 4: out: key code of the step (0: nothing, or handled)
  std::int16_t cursor_position = 1;  // 5: 1-based cursor position in the field's text
  std::int16_t insert_mode = 0;      // 6: -1 insert, 0 overwrite
  std::int16_t clicks = 0;           // 7: out: left-button presses seen in the step
  std::int16_t click_row = 0;        // 8: out: text row of the click
  std::int16_t click_column = 0;     // 9: out: text column of the click
  std::int16_t unused = 0;           // 10: always 0
  std::int16_t form_changed = 0;     // 11: -1 once any changed field passed its check
};
static_assert(sizeof(EditState) == 24, "the edit state is twelve 16-bit words");

// Word access by number 0..11, for callers that keep the words as an array.
inline std::int16_t EditState::*const kEditStateWords[12] = {
    &EditState::first,     &EditState::current_field,   &EditState::previous_field, &EditState::field_changed,
    &EditState::key,       &EditState::cursor_position, &EditState::insert_mode,    &EditState::clicks,
    &EditState::click_row, &EditState::click_column,    &EditState::unused,         &EditState::form_changed};
inline std::int16_t& EditWord(EditState& state, int n) { return state.*kEditStateWords[n]; }
inline std::int16_t EditWord(const EditState& state, int n) { return state.*kEditStateWords[n]; }

// Edit phases: below kPrepare the next step prepares the form, below
// kEditing it enters the current field; the step then sets kEditing.
namespace edit_phase {
constexpr int kNew = 1;
constexpr int kPrepare = 2;
constexpr int kEditing = 3;
}  // namespace edit_phase

}  // namespace kelvo
