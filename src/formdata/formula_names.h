// The column names in the formulas of calculated fields. At load every
// column name becomes a fixed-width field reference (TranslateFormula), so
// that evaluating a formula needs no names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formdata/field_descriptor.h"

namespace kelvo {

// Width of a field reference in a translated formula: "F", the field
// number with a blank for its sign, blanks up to 23 characters.
constexpr std::size_t kReferenceWidth = 23;
std::string FieldReference(int field_index);

// Characters 48..59 and 63 and above belong to words in a formula; every
// other character is a boundary.
bool IsFormulaWordChar(char ch);

// 1-based position of the first occurrence of `name` in `formula` as a
// whole word, 0 when there is none. Case matters.
int FindName(std::string_view formula, std::string_view name);

// Replaces, in place, every whole-word occurrence of a field's column name
// by that field's reference, for the fields 1..LastFieldIndex with a column
// name. Called by the form loader for every non-empty formula.
void TranslateFormula(std::string& formula, const FieldTable& fields);

}  // namespace kelvo
