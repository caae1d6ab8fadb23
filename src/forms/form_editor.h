// The form editor: one step per call. A step reads at most one key or one
// mouse click, acts on it and returns; editing and movement keys are
// handled inside, any other key ends the step (after the current field has
// passed its check) and is left in the edit state for the caller.
//
// Typical loop of a data-entry screen:
//   EditState st;  st.current_field = 1;  int phase = edit_phase::kNew;
//   for (;;) {
//     EditForm(texts, fields, st, kMyContext, phase);
//     if (ErrorCode() == err::kFieldCheck) { ...message for st.previous_field...; SetError(0); }
//     if (st.key == key::kF10) ...;  if (st.key == key::kEsc) break;
//   }
#pragma once

#include <string_view>

#include "formdata/field_descriptor.h"
#include "forms/edit_state.h"

namespace kelvo {

// One step. `phase` below edit_phase::kPrepare prepares the form first
// (PrepareForm), below kEditing enters the current field; the step leaves
// it at kEditing. Callers set it to kNew whenever the form is shown anew.
// `context` is only handed on to KeyHook.
void EditForm(FieldTextTable& texts, const FieldTable& fields, EditState& state, int context, int& phase);

// Pads every field's text to its width, puts in the fixed characters,
// checks and stores every field, and shows the form.
void PrepareForm(FieldTextTable& texts, const FieldTable& fields, EditState& state);

// Writes the texts of fields first..last at their places, keeping the
// screen's colours; first below 1 counts as 1, last 0 means up to
// LastFieldIndex. Push buttons and box fields are not written.
void ShowFields(int first, int last, const FieldTextTable& texts, const FieldTable& fields);

// Down and Up: the field on the next row below / above nearest the cursor's
// column. Down on the last field moves past it (state.current_field =
// last + 1), Up on the first before it (state.first).
void FieldBelow(const FieldTable& fields, EditState& state);
void FieldAbove(const FieldTable& fields, EditState& state);

// Shows a push button pressed for a moment (and until no mouse button is
// held), then as it was.
void PressButton(const FieldDescriptor& button);

// Opens a help pop-up with the text below the cursor, or closes the open
// one when the text is empty.
void ShowHelpLine(std::string_view text);
bool HelpLineOpen();

// Hooks of hook fields (type 22) and box fields (type 17); they do nothing
// in this program.
void KeyHook(FieldTextTable& texts, const FieldTable& fields, EditState& state, int context);
void BoxHook(FieldTextTable& texts, const FieldTable& fields, EditState& state);

// Forgets the editor's working values (between tests).
void ResetFormEditor();

}  // namespace kelvo
