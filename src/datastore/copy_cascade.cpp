#include "datastore/copy_cascade.h"

#include <algorithm>
#include <functional>
#include <string>

#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/db/dbase.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"

namespace kelvo {
namespace {

int FieldWidth(int table, int field) {
  std::string name, type;
  int width = 0, decimals = 0;
  int code = DbFieldInfo(TableHandle(table), field, name, type, width, decimals);
  if (code != 0) SetError(code);
  return width;
}

// A value as a copy of `width` characters holds it, ready for comparing.
std::string Comparable(std::string_view value, int width, CopyMatch match) {
  std::string text = TrimRight(value.substr(0, static_cast<std::size_t>(width)));
  return match == CopyMatch::kIgnoreCase ? UpperCase(text) : text;
}

// The original's values as the target's copied fields would hold them.
struct Expected {
  std::vector<std::string> values;  // per copied field, comparable
  std::string lead_key;             // the leading value at full width, upper-cased (the index's key part)
};

Expected ExpectedCopies(const CopyCascade& cascade, const CopyTarget& target, std::string_view original) {
  Expected e;
  for (const FieldCopy& copy : target.fields) {
    std::string value = RecordField(cascade.source_table, original, copy.source_field);
    int width = FieldWidth(target.table, copy.field);
    if (IsError()) return e;
    if (e.values.empty())
      e.lead_key =
          UpperCase(PadRight(value.substr(0, static_cast<std::size_t>(width)), static_cast<std::size_t>(width)));
    e.values.push_back(Comparable(value, width, target.match));
  }
  return e;
}

bool HoldsCopies(const CopyTarget& target, const Expected& expected, std::string_view record) {
  for (std::size_t k = 0; k < target.fields.size(); ++k) {
    std::string held = RecordField(target.table, record, target.fields[k].field);
    if (IsError()) return false;
    if (Comparable(held, static_cast<int>(held.size()), target.match) != expected.values[k]) return false;
  }
  return true;
}

// Every live record of the table in record order (a table with no index
// on the copied field).
std::vector<double> FindInEveryRecord(const CopyTarget& target, const Expected& expected) {
  std::vector<double> found;
  double count = 0;
  int code = DbRecordCount(TableHandle(target.table), count);
  if (code != 0) {
    SetError(code);
    return found;
  }
  for (double number = 1; number <= count; ++number) {
    SetRecordNumber(target.table, number);
    std::string record = ReadCurrent(target.table);
    if (IsError()) return found;
    if (record.empty() || record[0] == '*') continue;
    if (HoldsCopies(target, expected, record)) found.push_back(number);
    if (IsError()) return found;
  }
  return found;
}

// The records whose index key begins with the leading value, in index
// order.
std::vector<double> FindThroughIndex(const CopyTarget& target, const Expected& expected) {
  std::vector<double> found;
  const int lead = target.fields.front().field;
  SetIndex(target.table, target.index);
  std::string probe = RecordWithField(target.table, lead, expected.lead_key);
  if (IsError()) return found;
  SeekRecord(target.table, probe);
  while (!IsError()) {
    std::string record = ReadCurrent(target.table);
    if (IsError()) return found;
    std::string held_key = UpperCase(RecordField(target.table, record, lead));
    if (IsError()) return found;
    if (held_key > expected.lead_key) break;  // past the records of this value
    if (held_key == expected.lead_key) {
      if (HoldsCopies(target, expected, record))
        found.push_back(RecordNumber(target.table));
      else if (target.walk == CopyWalk::kUntilDifferent)
        break;
      if (IsError()) return found;
    }
    NextRecord(target.table);
  }
  if (ErrorCode() == err::kIndexEnd) SetError(0);  // an empty table, or the end of it
  return found;
}

// Runs `change` on every record of each target that `reached` admits,
// keeping each table's current index.
void ForEachCopy(const CopyCascade& cascade, std::string_view original,
                 const std::function<bool(const CopyTarget&)>& reached,
                 const std::function<void(const CopyTarget&, std::string& record)>& change) {
  for (const CopyTarget& target : cascade.targets) {
    if (!reached(target)) continue;
    int code = ErrorCode();
    if (code == 0) {
      int index = CurrentIndex(target.table);
      std::vector<double> numbers = FindCopies(cascade, target, original);
      for (double number : numbers) {
        if (IsError()) break;
        SetRecordNumber(target.table, number);
        std::string record = ReadCurrent(target.table);
        if (!IsError()) change(target, record);
      }
      code = ErrorCode();
      SetIndex(target.table, index);
    }
    if (code == 0) continue;
    if (!cascade.quiet_failures) {
      SetError(code);
      return;
    }
    SetError(0);
  }
}

// True when one of the target's source fields differs between the old and
// the new original.
bool SourceChanged(const CopyCascade& cascade, const CopyTarget& target, std::string_view old_record,
                   std::string_view new_record) {
  for (const FieldCopy& copy : target.fields) {
    std::string before = RecordField(cascade.source_table, old_record, copy.source_field);
    std::string after = RecordField(cascade.source_table, new_record, copy.source_field);
    if (IsError()) return true;  // the walk reports it
    int width = static_cast<int>(std::max(before.size(), after.size()));
    if (Comparable(before, width, cascade.change) != Comparable(after, width, cascade.change)) return true;
  }
  return false;
}

}  // namespace

std::vector<double> FindCopies(const CopyCascade& cascade, const CopyTarget& target, std::string_view original) {
  if (target.fields.empty()) return {};
  Expected expected = ExpectedCopies(cascade, target, original);
  if (IsError()) return {};
  return target.index > 0 ? FindThroughIndex(target, expected) : FindInEveryRecord(target, expected);
}

void CarryChanges(const CopyCascade& cascade, std::string_view old_record, std::string_view new_record) {
  SetError(0);
  auto changed = [&](const CopyTarget& target) { return SourceChanged(cascade, target, old_record, new_record); };
  ForEachCopy(cascade, old_record, changed, [&](const CopyTarget& target, std::string& record) {
    for (const FieldCopy& copy : target.fields) {
      std::string value = RecordField(cascade.source_table, new_record, copy.source_field);
      if (!IsError()) SetRecordField(target.table, record, copy.field, value);
    }
    if (!IsError()) UpdateRecord(target.table, record);
  });
}

void DeleteCopies(const CopyCascade& cascade, std::string_view record) {
  SetError(0);
  ForEachCopy(
      cascade, record, [](const CopyTarget&) { return true; },
      [](const CopyTarget& target, std::string& copy) { DeleteRecord(target.table, copy); });
}

}  // namespace kelvo
