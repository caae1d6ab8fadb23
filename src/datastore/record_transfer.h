// Transfer between a form and a table record. A table's columns are the
// stored fields of a form, matched by the descriptor's column name: the
// column definitions made from the descriptors when a table is created,
// the copy of a record into the form's shown texts, and the copy of the
// form back into a record text.
//
// Each returns the engine code of the first failing field (0 = success),
// which is also left in the error cell; fields before it are done. Fields
// of type 0 are skipped; a calculated field (11) is handled as the type in
// its extra code.
#pragma once

#include <string>
#include <string_view>

#include "formdata/field_descriptor.h"

namespace kelvo {

// One column per field first..last of the field table, with DbDefineField.
int DefineColumns(int first, int last, int table_handle, const FieldTable& fields);
// A stored column text as the field shows it: dates, telephone numbers,
// postal codes and numbers in groups through the field's mask, any other
// text padded or cut to the field's width.
std::string ShownText(const FieldDescriptor& field, std::string_view column);
// Both transfers return 0, or the error code they also leave in the error
// cell (a field the table lacks, a field number outside the form).
// Fills the shown texts of fields first..last from the record.
int RecordToForm(int first, int last, int table_handle, std::string_view record, const FieldTable& fields,
                 FieldTextTable& texts);
// Writes fields first..last into the record text.
int FormToRecord(int first, int last, int table_handle, std::string& record, const FieldTable& fields,
                 FieldTextTable& texts);
// The text right-trimmed, keeping only the characters "-+.eEdD0123456789".
std::string NumericText(std::string_view text);

}  // namespace kelvo
