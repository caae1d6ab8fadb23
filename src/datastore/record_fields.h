// Field access inside a record text by field number, and the walk over all
// records of a table whose field holds a given value, used by the modules
// that carry a change into the tables that copy it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kelvo {

// Field `field` of a record of `table`, raw (full width); empty and the
// error cell set on failure.
std::string RecordField(int table, std::string_view record, int field);
// Puts a value into a record text, left-aligned and padded or cut to the
// field's width.
void SetRecordField(int table, std::string& record, int field, std::string_view value);

// Visits every record of `table` whose field `field` holds exactly `value`
// (compared at the field's full width), finding them through index
// `index`, which must begin with that field. The records are gathered
// first and visited afterwards, so the visitor may change or delete them
// (the table is on the record, read with ReadCurrent, when it is called).
// Stops at the first data error (left in the error cell) or when the
// visitor returns false.
void ForEachRecordWith(int table, int index, int field, std::string_view value,
                       const std::function<bool(std::string& record)>& visit);

}  // namespace kelvo
