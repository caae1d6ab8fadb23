// Field access inside a record text by field number.
#pragma once

#include <string>
#include <string_view>

namespace kelvo {

// Field `field` of a record of `table`, raw (full width); empty and the
// error cell set on failure.
std::string RecordField(int table, std::string_view record, int field);
// The width of a field of an open table; 0 when the table or field is not
// there.
int RecordFieldWidth(int table, int field);
// Puts a value into a record text, left-aligned and padded or cut to the
// field's width.
void SetRecordField(int table, std::string& record, int field, std::string_view value);

}  // namespace kelvo
