/*
 * Seeks a name through the table's first index and compares the found record's field with it.
 */
#include "datastore/record_lookup.h"

#include <string>

#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"

namespace kelvo {

bool RecordOnFile(int table, int field, std::string_view name) {
  SetIndex(table, 1);
  SeekRecord(table, RecordWithField(table, field, name));
  // An index end here means not found rather than a fault, so the error cell is cleared.
  if (ErrorCode() == err::kIndexEnd) {
    SetError(0);
    return false;
  }
  if (IsError()) return false;
  std::string found = TrimRight(RecordField(table, ReadCurrent(table), field));
  // The seek lands on the next record, or the last one, when no exact match exists, so the field
  // is compared to confirm a real hit.
  return !IsError() && UpperCase(found) == UpperCase(TrimRight(name));
}

}  // namespace kelvo
