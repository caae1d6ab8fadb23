// A loaded form: the field table (64-byte descriptors, element 0 the form
// header) and the field text table (per field: shown text, help line,
// formula; row 0 column 0 holds the form buffer with every field's stored
// value at its position).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

#pragma pack(push, 1)
// Same bytes as in the form library file, little-endian.
struct FieldDescriptor {
  std::int16_t position = 0;  // 1-based start in the form buffer; header: field count
  std::int16_t row = 0;       // screen row; element 0 after load: form buffer length
  std::int16_t start_column = 0;
  std::int16_t end_column = 0;
  std::int16_t length = 0;     // width in the form buffer
  std::int16_t type_code = 0;  // field type; 0 marks a form header
  char choice_letters[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::int16_t unused1[2] = {0, 0};
  char column_name[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::int16_t decimals = 0;  // negative: free format
  // Characters 9 and 10 of a column name of more than eight (NUL or blank
  // when shorter): dBASE names hold up to ten.
  char column_name_tail[2] = {'\0', '\0'};
  std::int16_t skip_flag = 0;   // non-zero: the cursor never stops here
  std::int16_t extra_code = 0;  // type 11: treated-as type; 17: last box row; 24: key code
  double minimum = 0;
  double maximum = 0;
  char currency_text[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

  int DisplayWidth() const { return end_column - start_column + 1; }
  // Column name (up to ten characters) without trailing blanks.
  std::string ColumnName() const {
    std::string s(column_name, sizeof column_name);
    for (char c : column_name_tail) {
      if (c == ' ' || c == '\0') break;
      s += c;
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
  }
  void SetColumnName(std::string_view name) {
    std::memset(column_name, ' ', sizeof column_name);
    std::memcpy(column_name, name.data(), std::min(name.size(), sizeof column_name));
    column_name_tail[0] = column_name_tail[1] = '\0';
    for (std::size_t i = sizeof column_name; i < name.size() && i < sizeof column_name + 2; ++i)
      column_name_tail[i - sizeof column_name] = name[i];
  }
};
#pragma pack(pop)
static_assert(sizeof(FieldDescriptor) == 64, "field descriptors are 64 bytes");

using FieldTable = std::vector<FieldDescriptor>;

// Columns of a field text table row.
enum FieldTextColumn { kShownText = 0, kHelpLine = 1, kFormula = 2 };
using FieldTextRow = std::array<std::string, 3>;
using FieldTextTable = std::vector<FieldTextRow>;

// The form buffer lives in row 0, column 0.
inline std::string& FormBuffer(FieldTextTable& texts) { return texts[0][kShownText]; }

// A loaded form: both arrays together, as most callers hold them.
struct Form {
  FieldTable fields;
  FieldTextTable texts;
  int FieldCount() const { return fields.empty() ? 0 : fields[0].position; }
};

}  // namespace kelvo
