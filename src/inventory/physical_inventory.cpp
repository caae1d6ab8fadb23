#include "inventory/physical_inventory.h"

#include "core/error_cell.h"
#include "core/text.h"
#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "fields/form_fields.h"
#include "inventory/transaction_screen.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

// The physical inventory form's fields are the table's.
namespace f = fields::PHYSINVE;

constexpr int kTypeDateIndex = 2;

constexpr Label kDateLabel{4, 10, 25};
constexpr Label kTypeLabel{6, 8, 25};
constexpr Label kTechnicianLabel{8, 12, 25};

constexpr std::string_view kNewerOnFile = "Newer inventory on file for this refrigerant";

std::string Field(const std::string& record, int field) {
  return TrimRight(RecordField(kPhysicalInventories, record, field));
}

bool SameType(std::string_view a, std::string_view b) { return UpperCase(TrimRight(a)) == UpperCase(TrimRight(b)); }

// Puts the table back on the record it stood on, with its keys current,
// in the index of the search order.
void ReturnTo(double record_number, int index) {
  SetIndex(kPhysicalInventories, index);
  if (record_number <= 0 || IsError()) return;
  SetRecordNumber(kPhysicalInventories, record_number);
  ReadCurrent(kPhysicalInventories);
}

// A newer count of the same refrigerant closes this one.
bool NewerCountExists(MaintenanceVisit& v) {
  const std::string& record = v.Memory().record;
  double here = RecordNumber(kPhysicalInventories);
  int index = CurrentIndex(kPhysicalInventories);
  SetIndex(kPhysicalInventories, kTypeDateIndex);
  bool closed = false;
  SeekRecord(kPhysicalInventories, record);
  if (!IsError()) NextRecord(kPhysicalInventories);
  if (ErrorCode() == err::kIndexEnd) {
    SetError(0);
  } else if (!IsError()) {
    std::string next = ReadCurrent(kPhysicalInventories);
    closed = !IsError() && SameType(Field(next, f::TYPE), Field(record, f::TYPE));
  }
  if (IsError()) return false;
  ReturnTo(here, index);
  return closed;
}

// True when a count of `type` other than the record `self` (0: none) is
// dated on or after `date`.
bool CountOnOrAfter(const std::string& type, const std::string& date, double self) {
  std::string probe = RecordWithField(kPhysicalInventories, f::TYPE, type);
  if (IsError()) return false;
  SetRecordField(kPhysicalInventories, probe, f::DATE, date);
  SetIndex(kPhysicalInventories, kTypeDateIndex);
  SeekRecord(kPhysicalInventories, probe);
  if (ErrorCode() == err::kIndexEnd) {
    SetError(0);
    return false;
  }
  while (!IsError()) {
    std::string found = ReadCurrent(kPhysicalInventories);
    if (IsError() || !SameType(Field(found, f::TYPE), type)) return false;
    if (Field(found, f::DATE) >= date && RecordNumber(kPhysicalInventories) != self) return true;
    NextRecord(kPhysicalInventories);
    if (ErrorCode() == err::kIndexEnd) {
      SetError(0);
      return false;
    }
  }
  return false;
}

std::string ShownQuantity(Quantity q) { return q.Plain(kLevelDecimals); }

// The level of the type on the count's date: the current level without
// what transactions dated after it moved, and without this count's own
// difference when it is stored under the same type already.
std::optional<Quantity> BookLevel(MaintenanceVisit& v, const std::string& type, const std::string& date) {
  std::optional<Quantity> level = RefrigerantLevel(type);
  if (!level) return std::nullopt;
  if (v.Mode() == mode::kBrowse) {
    const std::string& stored = v.Memory().record;
    if (SameType(Field(stored, f::TYPE), type)) {
      std::optional<Quantity> own = Quantity::FromText(Field(stored, f::DIFF));
      if (!own) return std::nullopt;
      *level = *level - *own;
    }
  }
  if (date.empty()) return level;
  std::optional<Quantity> after = MovedAfter(type, date);
  if (!after) return std::nullopt;
  return *level - *after;
}

// On save: the newest-count rule, then the book level and the difference.
bool PrepareCount(MaintenanceVisit& v) {
  std::string record = RecordFromForm(v, kPhysicalInventories);
  if (IsError()) return false;
  std::string type = Field(record, f::TYPE);
  std::string date = Field(record, f::DATE);
  double here = RecordNumber(kPhysicalInventories);
  int index = CurrentIndex(kPhysicalInventories);
  bool browse = v.Mode() == mode::kBrowse;
  bool newer = browse && date < Field(v.Memory().record, f::DATE);
  if (!newer) newer = CountOnOrAfter(type, date, browse ? here : 0);
  if (IsError()) return false;
  ReturnTo(browse ? here : 0, index);
  if (IsError()) return false;
  if (newer) {
    v.Refuse(kNewerOnFile, f::DATE);
    return false;
  }
  std::optional<Quantity> book = BookLevel(v, type, date);
  if (IsError()) return false;
  ReturnTo(browse ? here : 0, index);
  if (IsError()) return false;
  std::optional<Quantity> actual = Quantity::FromText(v.FieldValue(f::ACTUAL));
  if (!book || !actual) {
    v.Refuse(kLevelUnreadable, f::TYPE);
    return false;
  }
  // A difference its column cannot hold would be stored cut, and the
  // level moved by the cut amount: refused as an out-of-range level is.
  const int width = RecordFieldWidth(kPhysicalInventories, f::DIFF);
  if (width == 0 || (*actual - *book).Text(kLevelDecimals, static_cast<std::size_t>(width)).empty()) {
    v.Refuse(kLevelOutOfRange, f::ACTUAL);
    return false;
  }
  v.SetFieldText(f::INVAMT, ShownQuantity(*book));
  v.SetFieldText(f::DIFF, ShownQuantity(*actual - *book));
  return true;
}

// Leaving the type in Add mode shows the book level of the typed date.
void ShowBookLevel(MaintenanceVisit& v) {
  if (v.Mode() != mode::kAdd) return;
  std::string record = RecordFromForm(v, kPhysicalInventories);
  if (IsError()) return;
  std::optional<Quantity> book = BookLevel(v, Field(record, f::TYPE), Field(record, f::DATE));
  if (book && !IsError()) v.SetFieldText(f::INVAMT, ShownQuantity(*book));
}

TransactionScreen Describe() {
  TransactionScreen s;
  s.kind = &kInventoryKind;
  s.form_name = "PHYSINVE";
  s.memory = &ScreenMemory(ScreenId::kPhysicalInventory);
  s.duplicate_message = "Inventory already on file for this refrigerant type and date";
  s.required = {{f::DATE, "You must enter a date"},
                {f::TYPE, "You must enter a refrigerant type"},
                {f::INVAMT, "You must enter an inventory amount"},
                {f::ACTUAL, "You must enter an actual amount"}};
  const std::vector<int> search_fields = {f::DATE, f::TYPE, f::TECH};
  s.orders = {
      SearchOrder{1, f::DATE, search_fields, 0, {}, kDateLabel},
      SearchOrder{2, f::TYPE, search_fields, f::TYPE, {kRefrigerants, 1}, kTypeLabel},
      SearchOrder{3, f::TECH, search_fields, f::TECH, {kTechnicians, 1}, kTechnicianLabel},
  };
  s.lists = {{f::TYPE, kRefrigerants, kTypeLabel}, {f::TECH, kTechnicians, kTechnicianLabel}};
  s.closed = NewerCountExists;
  s.prepare = PrepareCount;
  s.type_completed = ShowBookLevel;
  return s;
}

}  // namespace

int RunPhysicalInventory() {
  static const TransactionScreen screen = Describe();
  return RunTransactionScreen(screen);
}

}  // namespace kelvo
