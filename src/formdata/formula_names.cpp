/*
 * Finds column names as whole words in a formula and rewrites them as fixed-width field
 * references. FindNameFrom accepts a match only when no word character sits on either side of it,
 * and FindName and TranslateFormula both build on it. TranslateFormula handles the fields in index
 * order, and a lock flag for each formula character stops later names from matching inside
 * references already written.
 */
#include "formdata/formula_names.h"

#include <algorithm>
#include <vector>

#include "core/text.h"
#include "formdata/field_types.h"
#include "formdata/form_library.h"

namespace kelvo {

bool IsFormulaWordChar(char ch) {
  unsigned char c = static_cast<unsigned char>(ch);
  return (c >= 48 && c <= 59) || c >= 63;
}

namespace {

std::size_t FindNameFrom(std::string_view formula, std::string_view name, std::size_t from) {
  // An empty name matches nothing.
  if (name.empty()) return std::string_view::npos;
  for (std::size_t p = formula.find(name, from); p != std::string_view::npos; p = formula.find(name, p + 1)) {
    bool before = p == 0 || !IsFormulaWordChar(formula[p - 1]);
    std::size_t end = p + name.size();
    bool after = end >= formula.size() || !IsFormulaWordChar(formula[end]);
    if (before && after) return p;
  }
  return std::string_view::npos;
}

// "F 7" style: "F", a blank or "-" for the sign, the digits.
std::string SignedWhole(int n) { return (n < 0 ? "-" : " ") + std::to_string(n < 0 ? -n : n); }

}  // namespace

// Field 7 gives "F 7" and field -3 gives "F-3", each padded with blanks to 23 characters.
std::string FieldReference(int field_index) { return PadRight("F" + SignedWhole(field_index), kReferenceWidth); }

int FindName(std::string_view formula, std::string_view name) {
  std::size_t p = FindNameFrom(formula, name, 0);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

void TranslateFormula(std::string& formula, const FieldTable& fields) {
  // Characters that belong to references already written are never matched
  // again (a column named F must not match the "F" of a reference).
  std::vector<bool> locked(formula.size(), false);
  int last = std::min<int>(LastFieldIndex(fields), static_cast<int>(fields.size()) - 1);
  for (int i = 1; i <= last; ++i) {
    const FieldDescriptor& d = fields[static_cast<std::size_t>(i)];
    if (d.type_code == ftype::kHeader) continue;
    std::string name = TrimLeft(d.ColumnName());
    if (name.empty()) continue;
    std::string ref = FieldReference(i);
    std::size_t from = 0;
    std::size_t p;
    while ((p = FindNameFrom(formula, name, from)) != std::string::npos) {
      // A match that touches any locked character lies inside an earlier reference, so the search
      // resumes one character further on.
      bool inside = std::any_of(locked.begin() + static_cast<long>(p),
                                locked.begin() + static_cast<long>(p + name.size()), [](bool b) { return b; });
      if (inside) {
        from = p + 1;
        continue;
      }
      formula.replace(p, name.size(), ref);
      // The lock flags are resized along with the formula, so their indexes stay in line with the
      // text after the replacement.
      locked.erase(locked.begin() + static_cast<long>(p), locked.begin() + static_cast<long>(p + name.size()));
      locked.insert(locked.begin() + static_cast<long>(p), ref.size(), true);
      // The search resumes past the new reference, so nothing inside it is looked at again.
      from = p + ref.size();
    }
  }
}

}  // namespace kelvo
