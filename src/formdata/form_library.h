// The form library KELVO.QFL: a directory of named forms, each a 64-byte
// form header, one 64-byte field descriptor per field in tab order, and
// text sections holding every field's help line and formula. These
// routines find a form and load it into the caller's field table and field
// text table (see forms/field_descriptor.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formdata/field_descriptor.h"

namespace kelvo {

// LocateForm and LoadFormFields results.
namespace form_status {
constexpr int kLoaded = 0;
constexpr int kLibraryMissing = -1;  // missing, not openable, or its directory damaged
constexpr int kNoSuchForm = 1;
}  // namespace form_status

// Help lines and formulas are at most this long; longer lines are cut.
constexpr std::size_t kMaxFormLineLength = 194;

// "KELVO" -> "KELVO.QFL"; "X.DAT" -> "X.QFL" (the name up to its first "."
// followed by "QFL").
std::string FormLibraryFileName(std::string_view library_name);

// Where a form's data lies in the library: 1-based byte positions, the end
// being the next form's start, or the file size for the last form.
struct FormLocation {
  int status = form_status::kLibraryMissing;
  std::string file;  // the library file as opened
  std::int32_t start = 0;
  std::int32_t end = 0;
};

// Finds a form (name cut or blank-padded to 8 characters). Remembers the
// last form found, so asking again for the same form reads no directory.
FormLocation LocateForm(std::string_view library_name, std::string_view form_name);
// Forgets the remembered form (for a library file replaced while running).
void ClearFormLocationCache();

// The form's field count n, or 0 when the library or form cannot be found
// or the form's data is damaged. Callers size field table 0..n and field
// text table 0..n from it.
int FormFieldCount(std::string_view library_name, std::string_view form_name);

// Loads the form header into element `start_index` and the fields into
// start_index + 1 .. start_index + n, the help lines into column 1 and the
// translated formulas into column 2 of the field text table, and computes
// every field's position in the form buffer; element 0's row word becomes
// the form buffer's total length. Arrays shorter than needed are grown.
// Returns a form_status code; the arrays are untouched unless it is 0. A
// form whose text sections end early loads what is there and sets the
// error cell to the short-read code.
int LoadFormFields(std::string_view library_name, std::string_view form_name, int start_index, FieldTable& fields,
                   FieldTextTable& texts);

// The index of the last field of the forms held in a field table: the last
// field of the form whose header is element 0, then of each form whose
// header directly follows it.
int LastFieldIndex(const FieldTable& fields);

}  // namespace kelvo
