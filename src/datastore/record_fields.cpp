/*
 * Reads, measures and writes fields of a record text through the table's handle, and reports
 * failures through the error cell.
 */
#include "datastore/record_fields.h"

#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/db/dbase.h"
#include "datastore/record_ops.h"

namespace kelvo {

std::string RecordField(int table, std::string_view record, int field) {
  std::string value;
  int code = DbGetField(TableHandle(table), field, "", value, record);
  if (code != 0) {
    SetError(code);
    return {};
  }
  return value;
}

int RecordFieldWidth(int table, int field) {
  std::string name, type;
  int width = 0, decimals = 0;
  // Any lookup failure gives 0 and, unlike the other two functions, leaves the error cell
  // untouched.
  return DbFieldInfo(TableHandle(table), field, name, type, width, decimals) == 0 ? width : 0;
}

void SetRecordField(int table, std::string& record, int field, std::string_view value) {
  std::string name, type;
  int width = 0, decimals = 0;
  int code = DbFieldInfo(TableHandle(table), field, name, type, width, decimals);
  // The put runs only when the width lookup succeeded, so on a failed lookup the record stays
  // unchanged.
  if (code == 0)
    code = DbPutField(TableHandle(table), field, "", PadRight(value, static_cast<std::size_t>(width)), record);
  if (code != 0) SetError(code);
}

}  // namespace kelvo
