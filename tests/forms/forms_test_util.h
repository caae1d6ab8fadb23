// Small forms built in memory for the form engine's tests.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "formdata/field_descriptor.h"
#include "forms/calc_fields.h"

namespace kelvo::test {

// One field of a test form. Each setter returns the spec itself, so a field can be described in a
// single chained expression, and MakeForm copies every member into a FieldDescriptor.
struct FieldSpec {
  std::string name;
  int type = 1;
  int width = 1;
  int length = 1;
  int row = 0;  // 0: laid out one field per row
  // A column of 0 puts the field at column 20.
  int column = 0;
  int decimals = 0;
  int extra = 0;
  bool skip = false;
  double minimum = 0, maximum = 0;
  // Only the first 8 characters are copied into the descriptor.
  std::string letters = "        ";
  std::string formula;
  std::string help;

  FieldSpec(std::string n, int t, int w, int l) : name(std::move(n)), type(t), width(w), length(l) {}
  FieldSpec& Bounds(double lo, double hi) {
    minimum = lo;
    maximum = hi;
    return *this;
  }
  FieldSpec& Decimals(int d) {
    decimals = d;
    return *this;
  }
  FieldSpec& Extra(int e) {
    extra = e;
    return *this;
  }
  FieldSpec& Skip() {
    skip = true;
    return *this;
  }
  FieldSpec& At(int r, int c) {
    row = r;
    column = c;
    return *this;
  }
  FieldSpec& Letters(std::string l) {
    // Padding with eight spaces means the 8 bytes MakeForm copies always exist. For example, "YN"
    // is stored as "YN      ".
    letters = l + "        ";
    return *this;
  }
  FieldSpec& Formula(std::string f) {
    formula = std::move(f);
    return *this;
  }
  FieldSpec& Help(std::string h) {
    help = std::move(h);
    return *this;
  }
};

// A form as the loader leaves it: header with the count and the total
// length, positions computed, formulas translated; texts empty.
inline Form MakeForm(const std::vector<FieldSpec>& specs) {
  Form form;
  form.fields.resize(specs.size() + 1);
  form.texts.resize(specs.size() + 1);
  // Slot 0 is the header: its position holds the field count and its row holds the total length.
  form.fields[0].position = static_cast<std::int16_t>(specs.size());
  // Positions start at 1 and each field starts right after the one before it. For example, lengths
  // 3 and 5 give positions 1 and 4; position ends at 9, so 8 is stored as the total.
  int position = 1;
  for (std::size_t k = 0; k < specs.size(); ++k) {
    const FieldSpec& s = specs[k];
    FieldDescriptor& d = form.fields[k + 1];
    d.position = static_cast<std::int16_t>(position);
    position += s.length;
    d.row = static_cast<std::int16_t>(s.row ? s.row : 3 + static_cast<int>(k));
    d.start_column = static_cast<std::int16_t>(s.column ? s.column : 20);
    // The end column is inclusive: a width of 10 starting at 20 ends at 29.
    d.end_column = static_cast<std::int16_t>(d.start_column + s.width - 1);
    d.length = static_cast<std::int16_t>(s.length);
    d.type_code = static_cast<std::int16_t>(s.type);
    std::memcpy(d.choice_letters, s.letters.data(), 8);
    d.SetColumnName(s.name);
    d.decimals = static_cast<std::int16_t>(s.decimals);
    // A skipped field is marked with -1, any other with 0.
    d.skip_flag = s.skip ? -1 : 0;
    d.extra_code = static_cast<std::int16_t>(s.extra);
    d.minimum = s.minimum;
    d.maximum = s.maximum;
    form.texts[k + 1][kHelpLine] = s.help;
  }
  form.fields[0].row = static_cast<std::int16_t>(position - 1);
  // Formulas are translated only after every descriptor is filled, so TranslateFormula sees the
  // full table, later fields included. An empty formula stays empty.
  for (std::size_t k = 0; k < specs.size(); ++k) {
    std::string f = specs[k].formula;
    if (!f.empty()) TranslateFormula(f, form.fields);
    form.texts[k + 1][kFormula] = f;
  }
  // The form buffer gets one blank for each character of the total length.
  FormBuffer(form.texts).assign(static_cast<std::size_t>(position - 1), ' ');
  return form;
}

}  // namespace kelvo::test
