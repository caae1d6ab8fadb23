/*
 * Moves form field values to and from table record texts through the database engine's per-field
 * calls. DefineColumns turns each field descriptor into a column type, width and decimals.
 * RecordToForm reads each column with DbGetField and reshapes it through ShownText into the
 * field's shown text. FormToRecord goes the other way: it asks DbFieldInfo for the column's width,
 * rebuilds the stored form from the shown text or the form buffer, and writes it with DbPutField.
 * Each walk stops at the first failing field, and Finish leaves that code in the error cell as
 * well as returning it.
 */
#include "datastore/record_transfer.h"

#include <algorithm>
#include <cctype>

#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/db/dbase.h"
#include "formdata/field_types.h"

namespace kelvo {
namespace {

// The type a field is handled as here: a calculated field is its extra code.
int TransferType(const FieldDescriptor& field) {
  // Every later type test sees only this resolved type, so a calculated field is shaped exactly
  // like the type in its extra code.
  return field.type_code == ftype::kCalculated ? field.extra_code : field.type_code;
}

// These types become "N" columns of the field's display width, and FormToRecord stores only their
// numeric characters.
bool IsNumberColumn(int type) {
  return type == ftype::kWhole || type == ftype::kReal || type == ftype::kDouble || type == ftype::kMoney ||
         type == ftype::kLongWhole;
}

// Copies `length` characters of `from` starting at 1-based `from_pos` into
// `to` at 1-based `to_pos`. Positions outside either text are left alone
// (a missing source character counts as a blank).
void CopyChars(std::string& to, int to_pos, std::string_view from, int from_pos, int length) {
  // Copying stops at the end of `to`, so a short target cuts the copy off. Example: to "  -  -",
  // from "20240315", from_pos 5, to_pos 1, length 2 gives "03-  -".
  for (int i = 0; i < length; ++i) {
    std::size_t t = static_cast<std::size_t>(to_pos - 1 + i);
    std::size_t f = static_cast<std::size_t>(from_pos - 1 + i);
    if (t >= to.size()) return;
    to[t] = f < from.size() ? from[f] : ' ';
  }
}

// Lays a mask over a text of the given width and fills its digit groups:
// each group is {position in the text, position in the stored digits, count}.
struct Group {
  int to, from, count;
};
std::string Masked(std::string_view mask, std::string_view stored, int width, std::initializer_list<Group> groups) {
  // The mask is padded to the field's width first, so that groups placed beyond the mask's own
  // length still have room to land.
  std::string text = PadRight(mask, static_cast<std::size_t>(width));
  for (const Group& g : groups) CopyChars(text, g.to, stored, g.from, g.count);
  return text;
}

bool FieldInRange(int i, const FieldTable& fields) { return i >= 0 && static_cast<std::size_t>(i) < fields.size(); }

int Finish(int code) {
  // Success is written too (0), so a code left by an earlier call does not outlive a good
  // transfer.
  SetError(code);
  return code;
}

}  // namespace

std::string NumericText(std::string_view text) {
  // Drops blanks, currency signs and separators but keeps signs, the decimal point and exponent
  // letters; "$1,234.50 " becomes "1234.50".
  static constexpr std::string_view kKept = "-+.eEdD0123456789";
  std::string out;
  for (char c : TrimRight(text))
    if (kKept.find(c) != std::string_view::npos) out += c;
  return out;
}

int DefineColumns(int first, int last, int table_handle, const FieldTable& fields) {
  for (int i = first; i <= last; ++i) {
    // Fields before a bad number are already defined when this fails.
    if (!FieldInRange(i, fields)) return Finish(dberr::kBadArgument);
    const FieldDescriptor& field = fields[i];
    if (field.type_code == ftype::kHeader) continue;
    int type = TransferType(field);
    std::string column_type = "C";
    int width = field.length;
    int decimals = 0;
    if (IsNumberColumn(type)) {
      column_type = "N";
      width = field.DisplayWidth();
      // A negative decimals count in the descriptor is taken as none.
      decimals = field.decimals >= 0 ? field.decimals : 0;
    } else if (type == ftype::kDate || type == ftype::kDateDMY) {
      column_type = "D";
      // Dates are stored as eight characters, year first, which is the order that ShownText and
      // FormToRecord take apart and rebuild.
      width = 8;
    } else if (type == ftype::kLogical) {
      char first_letter = static_cast<char>(std::toupper(static_cast<unsigned char>(field.choice_letters[0])));
      // A logical column is "L" only when the field's first choice letter is T, F, Y or N; other
      // choice sets stay a one-character text column.
      column_type = std::string_view("TFYN").find(first_letter) != std::string_view::npos ? "L" : "C";
      width = 1;
    } else if (type == ftype::kBox) {
      column_type = "N";
      // A text box gets a ten-wide numeric column that nothing is ever written into.
      width = 10;
    }
    if (int code = DbDefineField(table_handle, field.ColumnName(), column_type, width, decimals)) return Finish(code);
  }
  return Finish(0);
}

std::string ShownText(const FieldDescriptor& field, std::string_view column) {
  // A negative display width is treated as zero, which gives an empty shown text.
  int width = std::max(field.DisplayWidth(), 0);
  switch (TransferType(field)) {
    case ftype::kDate:  // YYYYMMDD -> MM-DD-YYYY
      // Example: column "20240315" puts "03" at 1, "15" at 4 and "2024" at 7, giving "03-15-2024".
      return Masked("  -  -", column, width, {{1, 5, 2}, {4, 7, 2}, {7, 1, 4}});
    case ftype::kDateDMY:  // YYYYMMDD -> DD-MM-YYYY
      return Masked("  -  -", column, width, {{1, 7, 2}, {4, 5, 2}, {7, 1, 4}});
    case ftype::kPhone:
      return Masked("(   )    -", column, width, {{2, 1, 3}, {7, 4, 3}, {11, 7, 4}});
    case ftype::kGroups324:
      return Masked("   -  -", column, width, {{1, 1, 3}, {5, 4, 2}, {8, 6, 4}});
    case ftype::kPostalCode:
      return Masked("     -", column, width, {{1, 1, 5}, {7, 6, 4}});
    case ftype::kBox:
      return std::string(static_cast<std::size_t>(width), ' ');
    default:
      // Any other type is the column text padded or cut to the display width.
      return PadRight(column, static_cast<std::size_t>(width));
  }
}

int RecordToForm(int first, int last, int table_handle, std::string_view record, const FieldTable& fields,
                 FieldTextTable& texts) {
  for (int i = first; i <= last; ++i) {
    if (!FieldInRange(i, fields) || static_cast<std::size_t>(i) >= texts.size()) return Finish(dberr::kBadArgument);
    const FieldDescriptor& field = fields[i];
    if (field.type_code == ftype::kHeader) continue;
    std::string column;
    if (int code = DbGetField(table_handle, 0, field.ColumnName(), column, record)) return Finish(code);
    std::string& shown = texts[i][kShownText];
    // A box keeps whatever its shown text already holds; it is blanked only when its length does
    // not match the display width.
    if (TransferType(field) != ftype::kBox)
      shown = ShownText(field, column);
    else if (shown.size() != static_cast<std::size_t>(std::max(field.DisplayWidth(), 0)))
      shown.assign(static_cast<std::size_t>(std::max(field.DisplayWidth(), 0)), ' ');
  }
  return Finish(0);
}

int FormToRecord(int first, int last, int table_handle, std::string& record, const FieldTable& fields,
                 FieldTextTable& texts) {
  // The form buffer is built once for the whole loop; the text columns below are taken from it
  // rather than from the shown texts.
  const std::string buffer = texts.empty() ? std::string{} : FormBuffer(texts);
  for (int i = first; i <= last; ++i) {
    if (!FieldInRange(i, fields) || static_cast<std::size_t>(i) >= texts.size()) return Finish(dberr::kBadArgument);
    const FieldDescriptor& field = fields[i];
    if (field.type_code == ftype::kHeader) continue;
    std::string name = field.ColumnName();
    std::string column_type;
    int width = 0, decimals = 0;
    if (int code = DbFieldInfo(table_handle, 0, name, column_type, width, decimals)) return Finish(code);
    // The width comes from the table's own column, not the descriptor, so the value always fits
    // the record.
    std::string value(static_cast<std::size_t>(width), ' ');
    const std::string& shown = texts[i][kShownText];
    int type = TransferType(field);
    if (IsNumberColumn(type)) {
      std::string number = NumericText(shown);
      if (number.size() > value.size()) number.resize(value.size());
      // Numbers are right-aligned in blanks; a number too long keeps its leftmost characters
      // ("12.5" in width 6 is "  12.5").
      value.replace(value.size() - number.size(), number.size(), number);
    } else if (type == ftype::kDate) {  // MM-DD-YYYY -> YYYYMMDD
      // Example: shown "03-15-2024" gives "20240315"; characters missing from a short shown text
      // become blanks.
      CopyChars(value, 1, shown, 7, 4);
      CopyChars(value, 5, shown, 1, 2);
      CopyChars(value, 7, shown, 4, 2);
    } else if (type == ftype::kDateDMY) {  // DD-MM-YYYY -> YYYYMMDD
      CopyChars(value, 1, shown, 7, 4);
      CopyChars(value, 5, shown, 4, 2);
      CopyChars(value, 7, shown, 1, 2);
    } else if (type == ftype::kBox) {
      // a text box stores nothing
    } else {
      std::string stored;
      // Text columns are the field's length of characters at its 1-based position in the form
      // buffer; a position outside the buffer stores blanks.
      if (field.position >= 1 && static_cast<std::size_t>(field.position - 1) < buffer.size())
        stored = buffer.substr(static_cast<std::size_t>(field.position - 1),
                               static_cast<std::size_t>(std::max<int>(field.length, 0)));
      value = PadRight(stored, value.size());
    }
    if (int code = DbPutField(table_handle, 0, name, value, record)) return Finish(code);
  }
  return Finish(0);
}

}  // namespace kelvo
