// The record maintenance machine behind every entry screen: one form over
// one main table in Add, Browse and Search modes, with save, delete,
// paging, search orders, pick lists and help. A module describes its
// differences as data in a MaintenanceModule; hooks are left for what no
// table can say (balances, cascades, completions).
//
// How a module describes itself (the refrigerant screen, abridged):
//
//   namespace f = fields::KELVO;                 // generated from assets/forms
//   MaintenanceModule m;
//   m.table = kRefrigerants;
//   m.form_name = f::kFormName;
//   m.memory = &g_memory;                        // survives between visits
//   m.duplicate_message = "Refrigerant type specified is already on file";
//   m.search_orders = {{.index = 1, .first_field = f::TYPE, .fields = {f::TYPE},
//                       .pick_field = f::TYPE, .pick = {kRefrigerants, 1}}};
//   m.blank_search = Refusal{"You must enter a refrigerant type", f::TYPE};
//   m.pick_lists = {{.field = f::VENDOR, .table = kVendors}};  // Add, Browse
//   m.label_hints = {{.field = f::VENDOR, .row = 14, .left = 7, .right = 22}};
//   m.copies = {{.trigger_field = f::VENDOR, .table = kVendors,
//                .fields = {{fields::VENDOR::PHONE1, f::VENDPHON}}}};
//   m.save_checks = {Required(f::TYPE, "You must enter a refrigerant type"),
//                    CopyBeforeSave(0)};
//   m.defaults = {{f::LEVEL, "0.00"}};
//   m.after_save = ...;                           // the rename cascade
//
// Everything else (modes, keys, paging, the "Updating files, please
// wait..." window, duplicates, data errors, hints following the cursor)
// is the machine's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formdata/field_descriptor.h"
#include "forms/edit_state.h"

namespace kelvo {

namespace mode {
constexpr int kAdd = 1;
constexpr int kBrowse = 2;
constexpr int kSearch = 3;
}  // namespace mode

// Sets of modes, for the entries below that apply only in some.
namespace modes {
constexpr unsigned kAdd = 1, kBrowse = 2, kSearch = 4;
constexpr unsigned kAddBrowse = kAdd | kBrowse, kAll = kAdd | kBrowse | kSearch;
constexpr unsigned Of(int m) { return m == mode::kAdd ? kAdd : m == mode::kBrowse ? kBrowse : kSearch; }
}  // namespace modes

// What a module keeps for the whole run, so that coming back shows the
// record last worked on.
struct ModuleMemory {
  std::string record;    // the main table's record last shown or written
  bool visited = false;  // the table was positioned once
};

// A message shown with PressAnyKey (none when empty: the check has told
// the user itself), after which the cursor goes to a field (0: it stays
// where it is).
struct Refusal {
  std::string message;
  int field = 0;
};

// The answer of a module's own check: go on, refuse (nothing is saved),
// or a data error (the fatal path).
struct Verdict {
  enum Kind { kPass, kRefuse, kDataError } kind = kPass;
  Refusal refusal;
  static Verdict Pass() { return {}; }
  static Verdict Refuse(std::string message, int field) { return {kRefuse, {std::move(message), field}}; }
  static Verdict DataError() { return {kDataError, {}}; }
  // Refused by a check that has shown its own message.
  static Verdict Refused() { return {kRefuse, {}}; }
};

class MaintenanceVisit;
class SaveUnit;
struct CopyCascade;
using ModuleCheck = std::function<Verdict(MaintenanceVisit&)>;

// A table and field listed by F8.
struct PickListSpec {
  int table = 0;
  int field = 1;
};

// SearchOrder::pick_field and PickListEntry::field for a list offered in
// every field; a search order's list then fills the order's first field.
inline constexpr int kAnyField = -1;

// A stretch of one screen row: a field's label.
struct Label {
  int row = 0, first_column = 0, last_column = 0;
};

// One order in which Search mode looks records up (F5 steps through them).
struct SearchOrder {
  int index = 1;            // index of the main table
  int first_field = 1;      // where the cursor goes in Search mode
  std::vector<int> fields;  // the fields typed for the search
  int pick_field = 0;       // Search mode: the field (or kAnyField) in which F8 lists ...
  PickListSpec pick;        // ... this table's field (the choice is searched at once)
  // The order's label, highlighted while the order is current (row 0: none).
  Label label;
};

// F8 in a field (beyond the search orders' lists): a list of one field of
// a table; the chosen record's field goes into the form field.
struct PickListEntry {
  int field = 0;                       // the cursor's field (or kAnyField)
  int table = 0;                       // listed: this table ...
  int table_field = 1;                 // ... and field
  unsigned modes = modes::kAddBrowse;  // the modes it works in
  int search_order = -1;               // Search mode: only in this order (number from 0)
  int into_field = 0;                  // the field that gets the choice (0: the cursor's)
  // After the choice: TAB in Add and Browse mode, F10 in Search mode (the
  // search runs at once); or (then_field > 0, Add and Browse mode) the
  // cursor goes to that field, leaving its own as if moved.
  int then_field = 0;
};

// A label highlighted while the cursor is in its field, in the given modes,
// to show that F8 offers a list there. The machine keeps it following the
// cursor on every path (field moves, refusals, saves, mode changes).
struct LabelHint {
  int field = 0;
  int row = 0, left = 0, right = 0;
  unsigned modes = modes::kAdd;
};

// A field of a related record copied into a form field, shown through the
// form field's mask (dates, telephone and postal codes as on the form).
struct CopiedField {
  int from = 0;  // field of the related table
  int to = 0;    // field of the form
};

// Details copied from a related record (a vendor's address into a
// transaction, an invoice's header into its next line) when the cursor
// leaves the trigger field with a non-blank value: the related table is
// searched on `index` with `key_field` := the typed text, and the record
// reached is used when its key field equals the typed text (upper case).
// A name not on file changes nothing and is no error.
struct RelatedRecordCopy {
  int trigger_field = 0;
  unsigned modes = modes::kAddBrowse;
  int table = 0;
  int index = 1;
  int key_field = 1;
  std::vector<CopiedField> fields;
  int cursor_to = 0;  // found: the cursor goes to this field (0: it moves on)
};

// One step of the save checks, run in the module's order.
struct SaveCheck {
  enum Kind { kRequired, kCopy, kCustom } kind = kRequired;
  int field = 0;                 // kRequired: the field that must not be blank
  std::string message;           // kRequired: the refusal
  int copy = 0;                  // kCopy: number (from 0) in the module's copies
  bool only_in_trigger = false;  // kCopy: only when F10 was pressed in its trigger field
  ModuleCheck check;             // kCustom
  bool in_window = false;        // runs inside the "Updating files, please wait..." window
};
inline SaveCheck Required(int field, std::string message) {
  SaveCheck c;
  c.field = field;
  c.message = std::move(message);
  return c;
}
// A data error while copying before a save takes the fatal path.
inline SaveCheck CopyBeforeSave(int copy, bool only_in_trigger = false) {
  SaveCheck c;
  c.kind = SaveCheck::kCopy;
  c.copy = copy;
  c.only_in_trigger = only_in_trigger;
  return c;
}
inline SaveCheck Check(ModuleCheck check, bool in_window = false) {
  SaveCheck c;
  c.kind = SaveCheck::kCustom;
  c.check = std::move(check);
  c.in_window = in_window;
  return c;
}

// The answer to a field that failed its check (the editor put the old text
// back): "Invalid date - please try again!" for a date field, "Invalid
// entry - please try again!" for any other; date fields only; or none. The
// error cell is cleared in every case.
enum class FailedCheckAnswer { kAnyField, kDateFieldsOnly, kSilent };

// A default put into a field in Add mode.
struct FieldDefault {
  int field = 0;
  std::string text;
};

struct MaintenanceModule {
  int table = 0;
  std::string form_name;
  int help_page = 1;
  ModuleMemory* memory = nullptr;
  // The answer to a duplicate key on save; empty: the data-error path.
  std::string duplicate_message;
  std::string support_files_message;  // empty: message 7, "Error reading support files"
  std::string data_error_message;     // empty: message 13, "Error accessing data files"
  FailedCheckAnswer failed_check = FailedCheckAnswer::kAnyField;
  bool can_delete = true;  // F4 deletes
  // Transaction screens show the record status label and refuse to change
  // or delete closed records; they also keep the refrigerant table on its
  // type index.
  bool transaction = false;
  std::vector<SearchOrder> search_orders = {SearchOrder{}};
  // Search mode with every search field blank: this refusal, or (when
  // unset) back to Browse mode on the module record.
  std::optional<Refusal> blank_search;
  // A screen opened from another that holds its tables open: it opens and
  // closes none itself.
  bool within_caller = false;

  std::vector<FieldDefault> defaults;  // Add mode defaults
  std::vector<SaveCheck> save_checks;  // in order; refusals keep the typed values
  // Checked again once the save has its turn among the copies of the
  // program, when another copy saved since the checks above (the latest
  // data in view), before anything is written: a refusal stores nothing
  // and keeps the typed values. Must show nothing.
  ModuleCheck check_in_save;
  // Saves and deletes need the directory alone (settings the other copies
  // keep while they run).
  bool save_alone = false;
  std::vector<PickListEntry> pick_lists;
  std::vector<LabelHint> label_hints;
  std::vector<RelatedRecordCopy> copies;
  // Copies of the main record's fields kept by other tables: a save in
  // Browse mode carries a change into them; with `delete_copies`, deleting
  // a record deletes the records that hold its copies. A failure that the
  // cascade reports takes the data-error path.
  const CopyCascade* copies_elsewhere = nullptr;
  bool delete_copies = false;

  // Hooks for what the tables above cannot say; every one may be left empty.
  std::function<void(MaintenanceVisit&)> put_defaults;  // after `defaults`
  std::function<bool(MaintenanceVisit&)> entry_check;   // false: leave at once
  std::function<bool(MaintenanceVisit&)> after_save;    // follow-ups; false: data error
  // After a save is stored and its window closed: what the user is told of
  // it (the record as stored is the module record).
  std::function<void(MaintenanceVisit&)> after_stored;
  // Non-empty: the message refusing a delete before it is confirmed.
  std::function<std::string(MaintenanceVisit&)> delete_check;
  // Non-empty: the question confirming a delete in place of the usual one,
  // with No preset (a delete that takes more than the record shown).
  std::function<std::string(MaintenanceVisit&)> delete_question;
  std::function<bool(MaintenanceVisit&)> before_delete;  // reversing updates; false: data error
  std::function<bool(MaintenanceVisit&)> after_delete;   // dependent deletions; false: data error
  // The cursor left `field` by `key` (the key that ended editing).
  std::function<void(MaintenanceVisit&, int field, int key)> field_left;
  std::function<void(MaintenanceVisit&, int field)> field_entered;
  // The current search order's label is lit in every mode, or (false) in
  // Browse and Search mode only, where Add mode's labels mark lists.
  bool order_label_in_add = true;
  std::function<void(MaintenanceVisit&)> mode_entered;  // after every mode change
  std::function<void(MaintenanceVisit&)> search_order_changed;
  std::function<bool(MaintenanceVisit&)> record_closed;  // transactions: after a record is shown
  // Screens with labels of their own (the printer box) draw the mode label.
  std::function<void(MaintenanceVisit&, int mode)> show_mode_label;
  // A key the module answers itself before the machine: true when handled
  // (the result in `ok`: false for a data error).
  std::function<bool(MaintenanceVisit&, int key, bool& ok)> key_override;
  // The record the first visit seeks (instead of starting at the top).
  std::function<std::string(MaintenanceVisit&)> first_record;
};

// Runs the screen until the user leaves it: 0 after Esc, -1 after a data
// error (the tables are closed either way).
int RunMaintenance(MaintenanceModule& module);

// The state of one visit, as the module's hooks see it.
class MaintenanceVisit {
 public:
  explicit MaintenanceVisit(MaintenanceModule& module) : module_(module) {}

  int Mode() const { return mode_; }
  bool Monochrome() const { return monochrome_; }
  int NormalAttr() const { return normal_attr_; }
  int HighlightAttr() const { return highlight_attr_; }
  bool TableEmpty() const { return empty_; }
  int FieldCount() const { return field_count_; }
  int StoredFieldCount() const { return stored_fields_; }
  int CurrentField() const { return state_.current_field; }
  // The key that ended the last round of editing.
  int LastKey() const { return last_key_; }
  ModuleMemory& Memory() { return *module_.memory; }
  // The main record before the save now running (old values for balance
  // corrections).
  const std::string& RecordBeforeSave() const { return record_before_save_; }
  bool RecordClosed() const { return closed_; }
  const SearchOrder& CurrentSearchOrder() const;
  int SearchOrderNumber() const { return search_order_; }
  // True when the label is the current search order's and lit.
  bool OrderLabelLit(const Label& label) const;

  Form& GetForm() { return form_; }
  // Field i's descriptor; an empty one for a number outside the form.
  const FieldDescriptor& Field(int i) const;
  // The field's text as shown, without trailing blanks.
  std::string FieldValue(int i) const;
  // True when the field holds no value (masks and a bare century aside).
  bool FieldBlank(int i) const;
  // Puts a text into a field: shown, checked and stored in the form buffer.
  void SetFieldText(int i, std::string_view text);
  // Puts the cursor on a field.
  void GoToField(int i);
  // Shows a message and puts the cursor on the offending field.
  void Refuse(std::string_view message, int field);
  // Forces the next search to run even with blank search fields.
  void ForceNextSearch() { force_search_ = true; }
  // Runs one of the module's copies now: true when the related record was
  // found and copied; false otherwise (a data error is left in the cell).
  bool CopyFromRelated(const RelatedRecordCopy& copy);
  // Runs the search of Search mode with the values on the screen, in any
  // mode (for a module whose save key searches instead in some cases).
  // False after a data error.
  bool RunSearch() { return Search(); }

  int Run();

 private:
  bool Enter();
  void EnterMode(int mode);
  void ShowMode();
  void ResetHints();
  void PutDefaults();
  std::string SupportFilesMessage() const;
  bool ReadAndShow();
  void ClearForm();
  void ShowStatus();
  void HandleFieldMoves(int key);
  void HandleFailedCheck();
  void UpdateHints();
  void PaintHint(int hint, bool highlighted);
  void ShowOrderLabels();
  // Each returns false when a data error must end the visit.
  bool Dispatch(int key);
  bool Save();
  bool RunSaveChecks(bool in_window, bool& refused);
  // Under the save's turn: the record shown was changed or deleted by
  // another copy of the program since it was read ("changed"/"deleted"),
  // or empty. Then nothing is stored and the current record is shown.
  std::string ChangedElsewhere(const std::string& loaded);
  bool ShowChangedElsewhere(const std::string& what);
  // A refusal of the check made under the save's turn, told after it.
  void RefuseAfterUnit(const Refusal& refusal);
  bool Search();
  bool BrowseModuleRecord();
  bool ShowSeekResult();
  bool Delete();
  bool Page(int key);
  bool PickList();
  bool NextSearchOrder();
  void LeaveField(int left, int now, int key);
  bool WriteFailed(int code, const SaveUnit& unit, std::string_view done);
  void CloseSaveWindow();
  int Fatal();
  int Leave();

  MaintenanceModule& module_;
  Form form_;
  EditState state_;
  int phase_ = 1;
  int mode_ = mode::kBrowse;
  bool empty_ = false;
  bool closed_ = false;
  bool monochrome_ = false;
  bool force_search_ = false;
  int normal_attr_ = 31;
  int highlight_attr_ = 159;
  int field_count_ = 0;
  int stored_fields_ = 0;
  int search_order_ = 0;
  int last_key_ = 0;
  int painted_hint_ = -1;  // the label hint shown highlighted, -1: none
  bool window_open_ = false;
  std::string record_before_save_;
  // Other copies' saves seen when the record shown was read.
  std::uint64_t loaded_view_ = 0;
};

}  // namespace kelvo
