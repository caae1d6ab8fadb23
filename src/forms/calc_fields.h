// Calculated fields: formulas over the form's fields written with their
// column names. At load every column name becomes a fixed-width field
// reference (TranslateFormula); after a field changed and passed its check,
// every field whose formula refers to it is recomputed, stored, shown and
// followed through chains of formulas (Recalculate).
#pragma once

#include <string>
#include <string_view>

#include "forms/edit_state.h"
#include "forms/field_descriptor.h"

namespace kelvo {

// Width of a field reference in a translated formula: "F", the field
// number with a blank for its sign, blanks up to 23 characters.
constexpr std::size_t kReferenceWidth = 23;
std::string FieldReference(int field_index);

// 1-based position of the first occurrence of `name` in `formula` as a
// whole word, 0 when there is none. Characters 48..59 and 63 and above
// belong to words; every other character is a boundary. Case matters.
int FindName(std::string_view formula, std::string_view name);

// Replaces, in place, every whole-word occurrence of a field's column name
// by that field's reference, for the fields 1..LastFieldIndex with a column
// name. Called by the form loader for every non-empty formula.
void TranslateFormula(std::string& formula, const FieldTable& fields);

// Recomputes every field whose formula refers to field `changed`, stores
// and shows the new values, and goes on with the fields that depend on
// those. Formulas that refer to each other in a circle stop after one
// round instead of recomputing without end.
void Recalculate(const FieldTable& fields, FieldTextTable& texts, int changed, const EditState& state);

}  // namespace kelvo
