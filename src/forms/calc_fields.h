// Calculated fields: formulas over the form's fields written with their
// column names, translated at load (formdata/formula_names.h); after a
// field changed and passed its check,
// every field whose formula refers to it is recomputed, stored, shown and
// followed through chains of formulas (Recalculate).
#pragma once

#include <string>
#include <string_view>

#include "formdata/field_descriptor.h"
#include "formdata/formula_names.h"
#include "forms/edit_state.h"

namespace kelvo {

// Recomputes every field whose formula refers to field `changed`, stores
// and shows the new values, and goes on with the fields that depend on
// those. Formulas that refer to each other in a circle stop after one
// round instead of recomputing without end.
void Recalculate(const FieldTable& fields, FieldTextTable& texts, int changed, const EditState& state);

}  // namespace kelvo
