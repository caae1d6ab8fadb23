#include "forms/calc_fields.h"

#include <algorithm>
#include <vector>

#include "core/text.h"
#include "formdata/field_types.h"
#include "formdata/form_library.h"
#include "formdata/number_text.h"
#include "formdata/stored_values.h"
#include "forms/evaluate.h"
#include "forms/form_editor.h"

namespace kelvo {
namespace {

// "F 7" style: "F", a blank or "-" for the sign, the digits.

struct Reference {
  std::size_t start = 0;  // index of the "F"
  std::size_t end = 0;    // one past the reference's 23 characters (or the formula's end)
  int field = 0;
};

// The field references of a translated formula, in order.
std::vector<Reference> FindReferences(std::string_view formula) {
  std::vector<Reference> refs;
  std::size_t p = 0;
  while ((p = formula.find('F', p)) != std::string_view::npos) {
    bool boundary = p == 0 || !IsFormulaWordChar(formula[p - 1]);
    std::size_t q = p + 1;
    if (boundary && q + 1 < formula.size() && (formula[q] == ' ' || formula[q] == '-') && formula[q + 1] >= '0' &&
        formula[q + 1] <= '9') {
      bool negative = formula[q] == '-';
      long n = 0;
      for (++q; q < formula.size() && formula[q] >= '0' && formula[q] <= '9'; ++q)
        n = std::min<long>(n * 10 + (formula[q] - '0'), 1000000);
      Reference r;
      r.start = p;
      r.end = std::min(formula.size(), p + kReferenceWidth);
      r.field = static_cast<int>(negative ? -n : n);
      refs.push_back(r);
      p = r.end;
    } else {
      ++p;
    }
  }
  return refs;
}

bool ValidField(int j, const FieldTable& fields, const FieldTextTable& texts) {
  return j >= 1 && static_cast<std::size_t>(j) < fields.size() && static_cast<std::size_t>(j) < texts.size() &&
         fields[static_cast<std::size_t>(j)].type_code != ftype::kHeader;
}

char NearestNonBlankBefore(std::string_view s, std::size_t at) {
  while (at > 0)
    if (s[--at] != ' ') return s[at];
  return '\0';
}

char NearestNonBlankAfter(std::string_view s, std::size_t at) {
  for (; at < s.size(); ++at)
    if (s[at] != ' ') return s[at];
  return '\0';
}

bool IsComparison(char c) { return c == '=' || c == '>' || c == '<'; }

// The formula with every reference replaced, within its 23 characters, by
// the referenced field's value: a number or date in its shortest form
// (blank counts as 0), a text quoted next to a comparison.
std::string SubstituteValues(const std::string& formula, const FieldTable& fields, const FieldTextTable& texts) {
  std::string expr = formula;
  for (const Reference& r : FindReferences(formula)) {
    std::string value;
    if (ValidField(r.field, fields, texts)) {
      const FieldDescriptor& dj = fields[static_cast<std::size_t>(r.field)];
      int tj = EffectiveType(dj);
      if (IsStoredNumberType(tj)) {
        value = ShortestNumberText(StoredNumber(texts[0][kShownText], dj, tj).value_or(0));
      } else {
        std::string text = TrimRight(texts[static_cast<std::size_t>(r.field)][kShownText]);
        if (IsComparison(NearestNonBlankBefore(expr, r.start)) || IsComparison(NearestNonBlankAfter(expr, r.end))) {
          // Cut inside the quotes so that the closing quote stays.
          value = "\"" + text.substr(0, kReferenceWidth - 2) + "\"";
        } else {
          value = text;
        }
      }
    } else {
      value = "0";
    }
    std::size_t width = r.end - r.start;
    expr.replace(r.start, width, PadRight(value, width));
  }
  return expr;
}

// The text a text field's formula builds: each referenced field's text,
// trimmed, followed by the first quoted text after its reference. `later`
// tells whether a reference was met while the text was already non-empty.
std::string JoinTexts(const std::string& formula, const FieldTable& fields, const FieldTextTable& texts, bool& later) {
  std::string joined;
  later = false;
  for (const Reference& r : FindReferences(formula)) {
    if (!joined.empty()) later = true;
    if (ValidField(r.field, fields, texts))
      joined += TrimLeft(TrimRight(texts[static_cast<std::size_t>(r.field)][kShownText]));
    std::size_t open = formula.find('"', r.end);
    if (open != std::string::npos) {
      std::size_t close = formula.find('"', open + 1);
      if (close != std::string::npos) joined += formula.substr(open + 1, close - open - 1);
    }
  }
  return joined;
}

void RecalculateFrom(const FieldTable& fields, FieldTextTable& texts, int changed, const EditState& state,
                     std::size_t depth) {
  // A chain longer than the form has fields can only be a circle.
  if (depth > fields.size() || texts.empty()) return;
  const std::string key = TrimRight(FieldReference(changed)) + " ";
  int last = std::min<int>(LastFieldIndex(fields), static_cast<int>(std::min(fields.size(), texts.size())) - 1);
  int shown_first = state.first;
  int shown_last = 0;
  if (shown_first >= 0 && static_cast<std::size_t>(shown_first) < fields.size())
    shown_last = shown_first + fields[static_cast<std::size_t>(shown_first)].position;
  for (int i = 1; i <= last; ++i) {
    const FieldDescriptor& d = fields[static_cast<std::size_t>(i)];
    if (d.type_code == ftype::kHeader) continue;
    const std::string& formula = texts[static_cast<std::size_t>(i)][kFormula];
    if (formula.find(key) == std::string::npos) continue;
    int type = EffectiveType(d);
    std::string& buffer = texts[0][kShownText];
    if (IsStoredNumberType(type)) {
      std::string expr = SubstituteValues(formula, fields, texts);
      double v = Evaluate(expr);
      if (v < d.minimum || v > d.maximum) v = 0;
      if (!StoreNumber(buffer, d, type, v)) StoreNumber(buffer, d, type, 0);
      UnpackFields(i, i, texts, fields);
    } else {
      bool later = false;
      std::string joined = JoinTexts(formula, fields, texts, later);
      if (joined.empty()) continue;  // nothing to show: the field stays as it is
      if (IsBlank(StoredBytes(buffer, d)) || later) {
        texts[static_cast<std::size_t>(i)][kShownText] =
            PadRight(joined, static_cast<std::size_t>(std::max(0, d.DisplayWidth())));
        CheckField(i, texts, fields);
      }
    }
    if (i > shown_first && i <= shown_last) ShowFields(i, i, texts, fields);
    RecalculateFrom(fields, texts, i, state, depth + 1);
  }
}

}  // namespace

void Recalculate(const FieldTable& fields, FieldTextTable& texts, int changed, const EditState& state) {
  RecalculateFrom(fields, texts, changed, state, 0);
}

}  // namespace kelvo
