#include "datastore/record_fields.h"

#include <vector>

#include "datastore/catalogue.h"
#include "datastore/db/dbase.h"
#include "datastore/record_ops.h"
#include "core/error_cell.h"
#include "core/text.h"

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

void SetRecordField(int table, std::string& record, int field, std::string_view value) {
  std::string name, type;
  int width = 0, decimals = 0;
  int code = DbFieldInfo(TableHandle(table), field, name, type, width, decimals);
  if (code == 0) code = DbPutField(TableHandle(table), field, "", PadRight(value, static_cast<std::size_t>(width)), record);
  if (code != 0) SetError(code);
}

void ForEachRecordWith(int table, int index, int field, std::string_view value,
                       const std::function<bool(std::string& record)>& visit) {
  SetIndex(table, index);
  std::string probe = RecordWithField(table, field, value);
  if (IsError()) return;
  std::string wanted = RecordField(table, probe, field);
  std::string wanted_key = UpperCase(wanted);
  SeekRecord(table, probe);
  if (ErrorCode() == err::kIndexEnd) {
    SetError(0);
    return;
  }
  std::vector<double> matches;
  while (!IsError()) {
    std::string record = ReadCurrent(table);
    if (IsError()) return;
    std::string held = RecordField(table, record, field);
    if (UpperCase(held) != wanted_key) break;  // past the records of this value
    if (held == wanted && record[0] != '*') matches.push_back(RecordNumber(table));
    NextRecord(table);
    if (ErrorCode() == err::kIndexEnd) {
      SetError(0);
      break;
    }
  }
  if (IsError()) return;
  for (double number : matches) {
    SetRecordNumber(table, number);
    std::string record = ReadCurrent(table);
    if (IsError() || !visit(record) || IsError()) return;
  }
}

}  // namespace kelvo
