// The record maintenance machine behind every entry screen: one form over
// one main table in Add, Browse and Search modes, with save, delete,
// paging, search orders, pick lists and help. A module describes only its
// differences (table, form, checks, follow-up updates, lists) in a
// MaintenanceModule; the machine does the rest.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/edit_state.h"
#include "forms/field_descriptor.h"

namespace kelvo {

namespace mode {
constexpr int kAdd = 1;
constexpr int kBrowse = 2;
constexpr int kSearch = 3;
}  // namespace mode

// What a module keeps for the whole run, so that coming back shows the
// record last worked on.
struct ModuleMemory {
  std::string record;    // the main table's record last shown or written
  bool visited = false;  // the table was positioned once
};

// A table and field listed by F8; the chosen record's text of that field
// goes into the form field.
struct PickListSpec {
  int table = 0;
  int field = 1;
  // Add and Browse mode: after a choice the cursor moves on to the next
  // field (0), or to this field.
  int then_field = 0;
};

// SearchOrder::pick_field for a list offered in every field; the choice
// goes into the order's first field.
inline constexpr int kAnyField = -1;

// One order in which Search mode looks records up (F5 steps through them).
struct SearchOrder {
  int index = 1;               // index of the main table
  int first_field = 1;         // where the cursor goes in Search mode
  std::vector<int> fields;     // the fields typed for the search
  int pick_field = 0;          // the field (or kAnyField) in which F8 lists the keys ...
  PickListSpec pick;           // ... of this table and field
};

class MaintenanceVisit;

struct MaintenanceModule {
  int table = 0;
  std::string form_name;
  int help_page = 1;
  ModuleMemory* memory = nullptr;
  std::string duplicate_message;  // the answer to a duplicate key on save
  // Shown when the support files cannot be read; empty: the common message.
  std::string support_files_message;
  // Transaction screens show the record status label and refuse to change
  // or delete closed records; they also keep the refrigerant table on its
  // type index.
  bool transaction = false;
  std::vector<SearchOrder> search_orders = {SearchOrder{}};
  // A screen opened from another that holds its tables open: it opens and
  // closes none itself.
  bool within_caller = false;
  bool can_delete = true;
  std::string data_error_message;     // empty: the shared data error text

  // Hooks; every one may be left empty.
  std::function<void(MaintenanceVisit&)> put_defaults;        // Add mode defaults
  std::function<bool(MaintenanceVisit&)> entry_check;         // false: leave at once
  std::function<bool(MaintenanceVisit&)> save_checks;         // false: refused, message shown
  std::function<bool(MaintenanceVisit&)> after_save;          // follow-ups; false: data error
  std::function<void(MaintenanceVisit&)> blank_search;        // all search fields blank
  std::function<std::string(MaintenanceVisit&)> delete_check;  // non-empty: the message refusing the delete
  std::function<bool(MaintenanceVisit&)> before_delete;       // reversing updates; false: data error
  std::function<bool(MaintenanceVisit&)> after_delete;        // dependent deletions; false: data error
  std::function<void(MaintenanceVisit&, int field)> field_left;
  std::function<void(MaintenanceVisit&, int field)> field_entered;
  std::function<void(MaintenanceVisit&)> mode_entered;        // after every mode change
  std::function<void(MaintenanceVisit&)> search_order_changed;
  std::function<std::optional<PickListSpec>(MaintenanceVisit&, int field)> pick_list;
  std::function<bool(MaintenanceVisit&)> record_closed;       // transactions: after a record is shown
  // The record the first visit seeks (instead of starting at the top).
  std::function<std::string(MaintenanceVisit&)> first_record;
  // Shows the mode label (instead of the shared one at row 1, column 1).
  std::function<void(MaintenanceVisit&, int mode)> show_mode_label;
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
  ModuleMemory& Memory() { return *module_.memory; }
  // The main record before the save now running (old values for balance
  // corrections).
  const std::string& RecordBeforeSave() const { return record_before_save_; }
  bool RecordClosed() const { return closed_; }
  const SearchOrder& CurrentSearchOrder() const;
  int SearchOrderNumber() const { return search_order_; }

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
  // Runs the search of Search mode with the values on the screen, in any
  // mode (for a module whose save key searches instead in some cases).
  // False after a data error.
  bool RunSearch() { return Search(); }

  int Run();

 private:
  bool Enter();
  void EnterMode(int mode);
  bool ReadAndShow();
  void ClearForm();
  void ShowStatus();
  void ShowMode();
  void HandleFieldMoves();
  void HandleFailedCheck();
  // Each returns false when a data error must end the visit.
  bool Dispatch(int key);
  bool Save();
  bool Search();
  bool BrowseModuleRecord();
  bool ShowSeekResult();
  bool Delete();
  bool Page(int key);
  bool PickList();
  bool NextSearchOrder();
  std::string SupportFilesMessage() const;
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
  bool window_open_ = false;
  std::string record_before_save_;
};

}  // namespace kelvo
