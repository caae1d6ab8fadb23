/*
 * Builds the maintenance module for a transaction screen from a TransactionScreen description and
 * runs it. The private Screen class holds references to the description and its kind, and Module
 * fills the module with callbacks that capture this, so the Screen must outlive the run;
 * RunTransactionScreen keeps it alive for exactly that scope. On save, SaveChecks runs the checks
 * in the description's order, CheckInSave repeats the inventory-date and level checks against the
 * record about to be stored, and after_save moves the levels. Failures travel through the shared
 * error cell rather than return values, so a step tests IsError after each call that can fail.
 */
#include "inventory/transaction_screen.h"

#include <algorithm>
#include <optional>

#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "datastore/record_transfer.h"
#include "formdata/date_text.h"
#include "formdata/field_descriptor.h"
#include "screen/video.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

// A row of 0 or less marks a label the form does not have, so nothing is painted.
void PaintLabel(const Label& label, int attr) {
  if (label.row > 0) PaintAttr(label.row, label.first_column, label.row, label.last_column, attr);
}

// The field's value as a record stores it (dates as YYYYMMDD).
std::string StoredValue(MaintenanceVisit& visit, int table, int field) {
  // The whole record is built from the form and one field read back, so the value takes the
  // record's stored format rather than the text shown.
  std::string record = RecordFromForm(visit, table);
  if (IsError()) return {};
  return TrimRight(RecordField(table, record, field));
}

// Shows fields of a record of the screen's table in the form, through the
// record transfer (dates, postal codes and telephone numbers get their
// masks), and stores them in the form as if typed.
void ShowRecordFields(MaintenanceVisit& visit, int table, const std::string& record, const std::vector<int>& fields) {
  Form& form = visit.GetForm();
  for (int field : fields) {
    // Stops at the first failed transfer, leaving later fields as they were; the masked text is
    // then fed back as though typed.
    if (RecordToForm(field, field, TableHandle(table), record, form.fields, form.texts) != 0) return;
    visit.SetFieldText(field, form.texts[static_cast<std::size_t>(field)][kShownText]);
  }
}

class Screen {
 public:
  // Both members are references: the description and its kind must outlive the Screen, and kind
  // must not be null.
  explicit Screen(const TransactionScreen& s) : s_(s), kind_(*s.kind) {}

  MaintenanceModule Module() {
    MaintenanceModule m;
    m.table = kind_.table;
    m.form_name = s_.form_name;
    m.help_page = s_.help_page;
    m.memory = s_.memory;
    m.duplicate_message = s_.duplicate_message;
    m.transaction = true;
    m.search_orders.clear();
    m.search_orders = s_.orders;
    // With no orders described, one default SearchOrder is added so the module always has a search
    // order.
    if (m.search_orders.empty()) m.search_orders.push_back(SearchOrder{});
    // In Add mode the labels mark the fields that offer a list.
    m.order_label_in_add = false;

    m.entry_check = [this](MaintenanceVisit&) { return RefrigerantsOnFile(); };
    m.record_closed = [this](MaintenanceVisit& v) { return Closed(v); };
    m.save_checks = {Check([this](MaintenanceVisit& v) {
      if (SaveChecks(v)) return Verdict::Pass();
      // A false return with the error cell set is a data error; without it SaveChecks has already
      // shown its refusal.
      return IsError() ? Verdict::DataError() : Verdict::Refused();
    })};
    m.check_in_save = [this](MaintenanceVisit& v) { return CheckInSave(v); };
    m.after_save = [this](MaintenanceVisit& v) {
      ClearListLabels(v);
      // In Add mode an empty string stands for the old record, so the levels move by the new
      // record alone.
      return MoveLevels(v.Mode() == mode::kAdd ? std::string() : v.RecordBeforeSave(), v.Memory().record);
    };
    m.after_stored = s_.after_stored;
    // An empty new record makes the level check treat the delete as removing the whole record's
    // amount.
    m.delete_check = [this](MaintenanceVisit& v) { return LevelCheck(v.Memory().record, std::string()); };
    m.before_delete = [this](MaintenanceVisit& v) { return MoveLevels(v.Memory().record, std::string()); };
    m.field_left = [this](MaintenanceVisit& v, int field, int) { FieldLeft(v, field); };
    m.field_entered = [this](MaintenanceVisit& v, int field) { FieldEntered(v, field); };
    m.mode_entered = [this](MaintenanceVisit& v) { ClearListLabels(v); };
    for (const FieldList& list : s_.lists) m.pick_lists.push_back({.field = list.field, .table = list.table});
    return m;
  }

 private:
  bool RefrigerantsOnFile() {
    // An empty name asks for any refrigerant; no result and no error means none are on file, and
    // the user is told before the screen opens.
    std::optional<std::string> any = FindRefrigerant("");
    if (any) return true;
    if (!IsError()) PressAnyKey(MessageText(msg::kNoRefrigerants));
    return false;
  }

  bool Closed(MaintenanceVisit& v) {
    // A description's own closed rule replaces the default comparison of the record's type and
    // date with the inventory.
    if (s_.closed) return s_.closed(v);
    const std::string& record = v.Memory().record;
    std::string type = TrimRight(RecordField(kind_.table, record, kind_.type_field));
    std::string date = TrimRight(RecordField(kind_.table, record, kind_.date_field));
    // The two reads are checked together; an error reports the record as not closed.
    if (IsError()) return false;
    return PriorToInventory(type, date);
  }

  bool SaveChecks(MaintenanceVisit& v) {
    if (s_.invoice_field > 0 && v.FieldBlank(s_.invoice_field)) {
      v.Refuse(MessageText(msg::kNeedInvoice), s_.invoice_field);
      return false;
    }
    // The related copy is repeated only when the cursor is still in the name field, since leaving
    // that field already copied it.
    if (s_.related.table != 0 && v.CurrentField() == s_.related.name_field && !v.FieldBlank(s_.related.name_field)) {
      CopyRelated(v);
      if (IsError()) return false;
    }
    for (const RequiredField& r : s_.required)
      if (v.FieldBlank(r.field)) {
        v.Refuse(r.message, r.field);
        return false;
      }
    std::string type = v.FieldValue(kind_.type_field);
    std::optional<std::string> found = FindRefrigerant(type);
    if (IsError()) return false;
    // FindRefrigerant may return a type other than the one typed; only an exact match passes.
    if (!found || *found != type) {
      v.Refuse(MessageText(msg::kTypeNotOnFile), kind_.type_field);
      return false;
    }
    if (!s_.closed) {
      // StoredValue gives the date as YYYYMMDD, the form PriorToInventory compares.
      std::string date = StoredValue(v, kind_.table, kind_.date_field);
      if (IsError()) return false;
      bool prior = PriorToInventory(type, date);
      if (IsError()) return false;
      if (prior) {
        v.Refuse(MessageText(msg::kPriorToInventory), kind_.date_field);
        return false;
      }
    }
    if (s_.prepare && !s_.prepare(v)) return false;
    std::string record = RecordFromForm(v, kind_.table);
    if (IsError()) return false;
    // In Edit mode the module record is the old side of the comparison and the form's record the
    // new side.
    std::string message = LevelCheck(v.Mode() == mode::kAdd ? std::string() : v.Memory().record, record);
    if (IsError()) return false;
    if (!message.empty()) {
      v.Refuse(message, kind_.amount_field);
      return false;
    }
    return true;
  }

  // With the save's turn taken: another copy may have recorded a physical
  // inventory or moved the level since the checks above.
  Verdict CheckInSave(MaintenanceVisit& v) {
    // Memory().record is taken as the record being stored and RecordBeforeSave as the one it
    // replaces, so the checks see what another copy may have changed.
    const std::string& record = v.Memory().record;
    if (!s_.closed) {
      std::string type = TrimRight(RecordField(kind_.table, record, kind_.type_field));
      std::string date = TrimRight(RecordField(kind_.table, record, kind_.date_field));
      if (IsError()) return Verdict::DataError();
      bool prior = PriorToInventory(type, date);
      if (IsError()) return Verdict::DataError();
      if (prior) return Verdict::Refuse(MessageText(msg::kPriorToInventory), kind_.date_field);
    }
    std::string message = LevelCheck(v.Mode() == mode::kAdd ? std::string() : v.RecordBeforeSave(), record);
    if (IsError()) return Verdict::DataError();
    if (!message.empty()) return Verdict::Refuse(message, kind_.amount_field);
    return Verdict::Pass();
  }

  std::string LevelCheck(const std::string& old_record, const std::string& new_record) {
    std::optional<std::vector<LevelMove>> moves = LevelMoves(kind_, old_record, new_record);
    if (IsError()) return {};
    // No moves without an error means the levels couldn't be read; that becomes a refusal with
    // kLevelUnreadable.
    if (!moves) return std::string(kLevelUnreadable);
    return CheckLevelMoves(*moves);
  }

  bool MoveLevels(const std::string& old_record, const std::string& new_record) {
    std::optional<std::vector<LevelMove>> moves = LevelMoves(kind_, old_record, new_record);
    if (IsError()) return false;
    // A save or delete reaches this only after LevelCheck passed, so unreadable levels here leave
    // nothing to move.
    if (!moves) return true;  // refused by the checks before anything was stored
    return ApplyLevelMoves(*moves);
  }

  void FieldLeft(MaintenanceVisit& v, int field) {
    for (const FieldList& list : s_.lists)
      if (list.field == field && !v.OrderLabelLit(list.label)) PaintLabel(list.label, v.NormalAttr());
    if (field == kind_.type_field && !v.FieldBlank(field)) {
      std::string typed = v.FieldValue(field);
      std::optional<std::string> found = FindRefrigerant(typed);
      if (IsError()) return;
      // A typed prefix is replaced by the full type found, e.g. a match longer than the typed
      // text.
      if (found && *found != typed) v.SetFieldText(field, *found);
      if (s_.type_completed) s_.type_completed(v);
    }
    // Search mode gets the type completion but neither copy.
    if (v.Mode() == mode::kSearch) return;
    if (s_.related.table != 0 && field == s_.related.name_field && !v.FieldBlank(field)) CopyRelated(v);
    // CopyInvoice runs only in Add mode on a non-blank invoice field; the cursor moves only when
    // the copy succeeded and a target field is set.
    if (v.Mode() == mode::kAdd && s_.invoice_field > 0 && field == s_.invoice_field && !v.FieldBlank(field) &&
        CopyInvoice(v) && s_.after_invoice_copy > 0)
      v.GoToField(s_.after_invoice_copy);
  }

  void FieldEntered(MaintenanceVisit& v, int field) {
    if (v.Mode() != mode::kAdd) return;
    for (const FieldList& list : s_.lists)
      if (list.field == field) PaintLabel(list.label, v.HighlightAttr());
  }

  void ClearListLabels(MaintenanceVisit& v) {
    for (const FieldList& list : s_.lists) PaintLabel(list.label, v.NormalAttr());
  }

  // Vendor or customer details from the related table.
  void CopyRelated(MaintenanceVisit& v) {
    const RelatedCopy& r = s_.related;
    std::string name = v.FieldValue(r.name_field);
    SetIndex(r.table, 1);
    std::string probe = RecordWithField(r.table, 1, name);
    if (IsError()) return;
    SeekRecord(r.table, probe);
    // A seek past the last key sets kIndexEnd: no such record, not a failure, so the cell is
    // cleared.
    if (ErrorCode() == err::kIndexEnd) {
      SetError(0);
      return;
    }
    std::string found = ReadCurrent(r.table);
    if (IsError()) return;
    // The seek lands on the nearest key, so the copy happens only when the name matches without
    // regard to case.
    if (UpperCase(TrimRight(RecordField(r.table, found, 1))) != UpperCase(name)) return;
    std::string record = BlankRecord(kind_.table);
    std::vector<int> fields;
    for (int k = 0; k < r.count && !IsError(); ++k) {
      // Related field 1 + k goes to form field first_field + k; the loop stops at the first error.
      SetRecordField(kind_.table, record, r.first_field + k, RecordField(r.table, found, 1 + k));
      fields.push_back(r.first_field + k);
    }
    if (IsError()) return;
    ShowRecordFields(v, kind_.table, record, fields);
  }

  // Invoice header from the first record on file with the same invoice.
  bool CopyInvoice(MaintenanceVisit& v) {
    std::string invoice = v.FieldValue(s_.invoice_field);
    // The current index is saved and put back even when the seek fails, so the module's search
    // order is left unchanged.
    int saved_index = CurrentIndex(kind_.table);
    SetIndex(kind_.table, 1);
    std::string probe = RecordWithField(kind_.table, s_.invoice_field, invoice);
    bool copied = false;
    if (!IsError()) SeekRecord(kind_.table, probe);
    if (ErrorCode() == err::kIndexEnd) {
      SetError(0);
    } else if (!IsError()) {
      std::string found = ReadCurrent(kind_.table);
      if (!IsError() && UpperCase(TrimRight(RecordField(kind_.table, found, s_.invoice_field))) == UpperCase(invoice)) {
        ShowRecordFields(v, kind_.table, found, s_.invoice_copies);
        copied = !IsError();
      }
    }
    SetIndex(kind_.table, saved_index);
    return copied;
  }

  const TransactionScreen& s_;
  const TransactionKind& kind_;
};

}  // namespace

std::string RecordFromForm(MaintenanceVisit& visit, int table) {
  // In Edit mode the module record supplies every field the form does not show.
  std::string record = visit.Mode() == mode::kAdd ? BlankRecord(table) : visit.Memory().record;
  if (IsError()) return {};
  Form& form = visit.GetForm();
  // A failed transfer leaves its code in the error cell for the caller.
  if (FormToRecord(1, visit.StoredFieldCount(), TableHandle(table), record, form.fields, form.texts) != 0) return {};
  return record;
}

int RunTransactionScreen(const TransactionScreen& screen) {
  // The Screen lives until RunMaintenance returns, which the callbacks capturing this require.
  Screen s(screen);
  MaintenanceModule module = s.Module();
  return RunMaintenance(module);
}

}  // namespace kelvo
