#include "inventory/refrigerants.h"

#include "core/calendar.h"
#include "core/error_cell.h"
#include "core/text.h"
#include "data_screens/maintenance/maintenance.h"
#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "datastore/copy_cascade.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "domain/record_retention.h"
#include "fields/form_fields.h"
#include "screen/sound_time.h"

namespace kelvo {
namespace {

namespace f = fields::KELVO;

// Every transaction table names the refrigerant type; a renamed type is
// carried into them and a deleted type takes its transactions with it. A
// failure ends the work on that table without being reported.
const CopyCascade& TypeCopies() {
  static const CopyCascade cascade = [] {
    CopyCascade c{kRefrigerants, CopyMatch::kExact, true, {}};
    for (auto [table, field] : {std::pair{kAcquisitions, fields::AQUISIT::TYPE},
                                {kDisposals, fields::DISPOSAL::TYPE},
                                {kJobUsage, fields::USAGE::TYPE},
                                {kPhysicalInventories, fields::PHYSINVE::TYPE}})
      c.targets.push_back({table, IndexBeginningWith(table, field), {{field, f::TYPE}}});
    return c;
  }();
  return cascade;
}

std::string Transactions(int count) { return std::to_string(count) + (count == 1 ? " transaction" : " transactions"); }

// The type of the record shown.
std::string ShownType(MaintenanceVisit& v) { return TrimRight(RecordField(kRefrigerants, v.Memory().record, f::TYPE)); }

// Transactions still within their three years of keeping refuse the delete.
std::string RetentionRefusal(MaintenanceVisit& v) {
  const std::string type = ShownType(v);
  const TypeTransactions counts = CountTypeTransactions(type, Today());
  if (counts.kept == 0) return {};
  return Transactions(counts.kept) + " of " + type + " must be kept until " + DayToText(counts.keep_until);
}

// Older transactions may go, but the question names them and No is preset;
// a type with none gets the usual question.
std::string OlderTransactionsQuestion(MaintenanceVisit& v) {
  const std::string type = ShownType(v);
  const TypeTransactions counts = CountTypeTransactions(type, Today());
  if (counts.older == 0) return {};
  return "Delete " + type + " and its " + Transactions(counts.older) + " over three years old?";
}

MaintenanceModule MakeModule() {
  const std::string kNoType = "You must enter a refrigerant type";
  MaintenanceModule m;
  m.table = kRefrigerants;
  m.form_name = f::kFormName;
  m.memory = &ScreenMemory(ScreenId::kRefrigerants);
  m.duplicate_message = "Refrigerant type specified is already on file";
  m.search_orders = {{.index = 1,
                      .first_field = f::TYPE,
                      .fields = {f::TYPE},
                      .pick_field = f::TYPE,
                      .pick = {kRefrigerants, f::TYPE},
                      .label = {}}};
  m.blank_search = Refusal{kNoType, f::TYPE};
  m.defaults = {{f::LEVEL, "0.00"}};
  m.pick_lists = {{.field = f::VENDOR, .table = kVendors}};
  // The vendor label (row 14, columns 7 to 22) doubles as the hint that F8
  // lists the vendors.
  m.label_hints = {{.field = f::VENDOR, .row = 14, .left = 7, .right = 22}};
  // The supplier's telephone comes from the vendor record when the cursor
  // leaves the vendor field and again before a save.
  m.copies = {{.trigger_field = f::VENDOR, .table = kVendors, .fields = {{fields::VENDOR::PHONE1, f::VENDPHON}}}};
  m.save_checks = {Required(f::TYPE, kNoType), CopyBeforeSave(0)};
  m.copies_elsewhere = &TypeCopies();
  m.delete_copies = true;
  m.delete_check = RetentionRefusal;
  m.delete_question = OlderTransactionsQuestion;
  return m;
}

}  // namespace

void RenameTypeInTransactions(const std::string& old_type, const std::string& new_type) {
  std::string before = RecordWithField(kRefrigerants, f::TYPE, old_type);
  std::string after = RecordWithField(kRefrigerants, f::TYPE, new_type);
  if (!IsError()) CarryChanges(TypeCopies(), before, after);
  SetError(0);
}

void DeleteTypeFromTransactions(const std::string& type) {
  std::string record = RecordWithField(kRefrigerants, f::TYPE, type);
  if (!IsError()) DeleteCopies(TypeCopies(), record);
  SetError(0);
}

int RunRefrigerants() {
  MaintenanceModule module = MakeModule();
  return RunMaintenance(module);
}

}  // namespace kelvo
