/*
 * Converts between a RefrigerantPropertiesRow and the fixed-width record text of the properties
 * table, seeds an empty table, and looks up one type. Building a record starts from a blank record
 * and sets each field in turn. Reading a record trims and parses each field, and a number that
 * does not parse reads as a default Quantity. The fill and the lookup both switch the table to
 * index 1 and report through the shared error cell. The lookup clears the cell on a miss, so its
 * callers see only false.
 */
#include "domain/refrigerant_properties.h"

#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "fields/form_fields.h"

namespace kelvo {
namespace {

namespace f = fields::GWP;
constexpr int kTable = kRefrigerantProperties;

// Numbers are written with one decimal place, at the width the catalogue gives for the field.
std::string Number(int field, Quantity value) {
  return value.Text(1, static_cast<std::size_t>(RecordFieldWidth(kTable, field)));
}

// A blank or unreadable number reads as a default Quantity rather than failing the whole row.
Quantity NumberOf(std::string_view record, int field) {
  return Quantity::FromText(RecordField(kTable, record, field)).value_or(Quantity{});
}

}  // namespace

std::string RefrigerantPropertiesRecord(const RefrigerantPropertiesRow& row) {
  std::string record = BlankRecord(kTable);
  SetRecordField(kTable, record, f::REFTYPE, row.type);
  SetRecordField(kTable, record, f::ODSCLASS, std::string(1, row.ods_class));
  SetRecordField(kTable, record, f::HFC, row.hfc ? "T" : "F");
  SetRecordField(kTable, record, f::GWPAR4, Number(f::GWPAR4, row.gwp_ar4));
  SetRecordField(kTable, record, f::GWPAR5, Number(f::GWPAR5, row.gwp_ar5));
  SetRecordField(kTable, record, f::GWPUS, Number(f::GWPUS, row.gwp_us));
  return record;
}

RefrigerantPropertiesRow RefrigerantPropertiesOf(std::string_view record) {
  RefrigerantPropertiesRow row;
  row.type = TrimRight(RecordField(kTable, record, f::REFTYPE));
  std::string ods = RecordField(kTable, record, f::ODSCLASS);
  // An empty ODSCLASS field reads as ' ', the same value as the row default for no class.
  row.ods_class = ods.empty() ? ' ' : ods[0];
  std::string hfc = UpperCase(RecordField(kTable, record, f::HFC));
  // Any field starting with T or Y, in either case, reads as true. Writing stores only "T" or "F".
  row.hfc = !hfc.empty() && (hfc[0] == 'T' || hfc[0] == 'Y');
  row.gwp_ar4 = NumberOf(record, f::GWPAR4);
  row.gwp_ar5 = NumberOf(record, f::GWPAR5);
  row.gwp_us = NumberOf(record, f::GWPUS);
  return row;
}

int FillRefrigerantProperties(const std::vector<RefrigerantPropertiesRow>& rows) {
  SaveUnit unit;
  SetIndex(kTable, 1);
  GoTop(kTable);
  // On index 1, only end-of-index from GoTop means the table is empty. A found record (code 0) or
  // a data error stops the fill before anything is appended.
  if (ErrorCode() != err::kIndexEnd) {
    // Filled already (or unreadable: the start-up checks say so).
    int code = ErrorCode() == 0 ? 0 : ErrorCode();
    // The code is taken before Abandon and set again after it. The caller then sees why the fill
    // stopped, which is 0 when the table was already filled.
    unit.Abandon();
    SetError(code);
    return code;
  }
  // Clears the end-of-index code left by GoTop, so the loop's IsError test sees only append
  // failures.
  SetError(0);
  for (const RefrigerantPropertiesRow& row : rows) {
    AppendRecord(kTable, RefrigerantPropertiesRecord(row));
    // The first failing append stops the loop, and the unit is then abandoned rather than
    // finished.
    if (IsError()) break;
  }
  int code = ErrorCode();
  if (code == 0)
    code = unit.Finish();
  else
    unit.Abandon();
  SetError(code);
  return code;
}

bool FindRefrigerantProperties(std::string_view type, RefrigerantPropertiesRow& row) {
  std::string wanted = UpperCase(TrimRight(type));
  if (wanted.empty()) return false;
  SetIndex(kTable, 1);
  // The seek can land on a record whose type only follows the wanted one. That is why the type
  // read back is compared again below.
  SeekRecord(kTable, RecordWithField(kTable, f::REFTYPE, wanted));
  if (IsError()) {
    // A miss and a data error both end as false with the error cell cleared.
    SetError(0);
    return false;
  }
  std::string record = ReadCurrent(kTable);
  if (IsError() || UpperCase(TrimRight(RecordField(kTable, record, f::REFTYPE))) != wanted) {
    SetError(0);
    return false;
  }
  row = RefrigerantPropertiesOf(record);
  return true;
}

}  // namespace kelvo
