#include "data_screens/maintenance/maintenance.h"

#include <algorithm>

#include "datastore/catalogue.h"
#include "data_screens/pick_list.h"
#include "datastore/record_ops.h"
#include "datastore/record_transfer.h"
#include "forms/field_types.h"
#include "forms/form_editor.h"
#include "forms/form_library.h"
#include "forms/load_form.h"
#include "screen/screen_library.h"
#include "screen/toolbox.h"
#include "shell/ui/help_viewer.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

constexpr std::string_view kHelpFile = "KELVO.HLP";
constexpr std::string_view kInvalidDate = "Invalid date - please try again!";
constexpr std::string_view kInvalidEntry = "Invalid entry - please try again!";

// Keys the machine stuffs into the keyboard buffer: NUL plus a scan code
// makes an extended key.
std::string ExtendedKey(int code) { return std::string(1, '\0') + static_cast<char>(-code); }

}  // namespace

int RunMaintenance(MaintenanceModule& module) {
  MaintenanceVisit visit(module);
  return visit.Run();
}

const SearchOrder& MaintenanceVisit::CurrentSearchOrder() const {
  static const SearchOrder kDefault;
  if (module_.search_orders.empty()) return kDefault;
  return module_.search_orders[static_cast<std::size_t>(search_order_)];
}

const FieldDescriptor& MaintenanceVisit::Field(int i) const {
  static const FieldDescriptor kNone;
  if (i < 1 || i > field_count_ || static_cast<std::size_t>(i) >= form_.fields.size()) return kNone;
  return form_.fields[static_cast<std::size_t>(i)];
}

std::string MaintenanceVisit::FieldValue(int i) const {
  if (i < 1 || i > field_count_) return {};
  return TrimRight(form_.texts[static_cast<std::size_t>(i)][kShownText]);
}

bool MaintenanceVisit::FieldBlank(int i) const {
  if (i < 1 || i > field_count_) return true;
  std::string text = FieldValue(i);
  int type = EffectiveType(Field(i));
  std::string digits;
  for (char c : text) {
    bool punctuation = c == ' ' || c == '-' || c == '(' || c == ')' || c == '/' || c == '.';
    if (!(punctuation && type != ftype::kText && type != ftype::kUpperText && type != ftype::kNameText)) {
      if (c != ' ') digits.push_back(c);
    }
  }
  if (IsDateType(type)) return digits.empty() || digits == "19";
  return digits.empty();
}

void MaintenanceVisit::SetFieldText(int i, std::string_view text) {
  if (i < 1 || i > field_count_) return;
  std::string shown = PadRight(text, static_cast<std::size_t>(Field(i).DisplayWidth()));
  form_.texts[static_cast<std::size_t>(i)][kShownText] = shown;
  CheckField(i, form_.texts, form_.fields);
  ShowFields(i, i, form_.texts, form_.fields);
}

void MaintenanceVisit::GoToField(int i) {
  state_.current_field = static_cast<std::int16_t>(std::clamp(i, 1, std::max(1, field_count_)));
  state_.previous_field = 0;
}

void MaintenanceVisit::Refuse(std::string_view message, int field) {
  PressAnyKey(message);
  if (field > 0) GoToField(field);
}

void MaintenanceVisit::ClearForm() {
  for (int i = 1; i <= field_count_; ++i) form_.texts[static_cast<std::size_t>(i)][kShownText].clear();
  FormBuffer(form_.texts).clear();
  phase_ = edit_phase::kNew;
}

void MaintenanceVisit::ShowMode() {
  if (module_.show_mode_label) module_.show_mode_label(*this, mode_);
  else ShowModeLabel(mode_);
}

void MaintenanceVisit::ShowStatus() {
  if (module_.transaction) ShowRecordStatus(closed_);
}

bool MaintenanceVisit::ReadAndShow() {
  std::string record = ReadCurrent(module_.table);
  if (IsError()) return false;
  module_.memory->record = record;
  FormBuffer(form_.texts).clear();
  if (RecordToForm(1, stored_fields_, TableHandle(module_.table), record, form_.fields, form_.texts) != 0 ||
      IsError())
    return false;
  phase_ = edit_phase::kNew;  // the editor stores and shows the new texts
  closed_ = module_.record_closed ? module_.record_closed(*this) : false;
  if (IsError()) return false;
  ShowStatus();
  return true;
}

void MaintenanceVisit::EnterMode(int new_mode) {
  mode_ = new_mode;
  if (mode_ == mode::kAdd || mode_ == mode::kSearch) {
    ClearForm();
    closed_ = false;
    if (mode_ == mode::kAdd && module_.put_defaults) module_.put_defaults(*this);
    ShowStatus();
  }
  if (mode_ == mode::kSearch) SetIndex(module_.table, CurrentSearchOrder().index);
  ShowMode();
  if (module_.mode_entered) module_.mode_entered(*this);
}

bool MaintenanceVisit::Enter() {
  monochrome_ = IsMonochrome();
  normal_attr_ = monochrome_ ? 15 : 31;
  highlight_attr_ = monochrome_ ? 240 : 159;
  MousePresses(1);
  field_count_ = FormFieldCount(kFormLibraryName, module_.form_name);
  return field_count_ > 0;
}

int MaintenanceVisit::Run() {
  if (!Enter()) {
    PressAnyKey(SupportFilesMessage());
    return 0;
  }
  if (!module_.within_caller) {
    OpenDataFiles();
    if (IsError()) return Fatal();
  }
  SetIndex(module_.table, 1);
  if (module_.transaction) SetIndex(kRefrigerants, 1);
  BrightBackgrounds();
  if (LoadForm(kFormLibraryName, module_.form_name, form_) != 0 || form_.fields.empty()) {
    if (!module_.within_caller) CloseAllTables();
    SetError(0);
    PressAnyKey(SupportFilesMessage());
    return 0;
  }
  field_count_ = form_.FieldCount();
  stored_fields_ = std::max(0, field_count_ - ExtraCount(module_.table));
  if (monochrome_) {
    ReplaceAttr(24, 1, 25, 80, 143, 240);
    ReplaceAttr(24, 1, 25, 80, 112, 0);
  }
  if (module_.entry_check && !module_.entry_check(*this)) {
    if (!module_.within_caller) CloseAllTables();
    SetError(0);
    return 0;
  }
  ModuleMemory& memory = *module_.memory;
  if (memory.visited && !memory.record.empty()) {
    SeekRecord(module_.table, memory.record);
  } else if (module_.first_record) {
    memory.record = module_.first_record(*this);
    memory.visited = true;
    if (!IsError()) SeekRecord(module_.table, memory.record);
  } else {
    GoTop(module_.table);
    memory.visited = true;
  }
  if (ErrorCode() == err::kIndexEnd) {
    SetError(0);
    empty_ = true;
    memory.record = BlankRecord(module_.table);
    if (IsError()) return Fatal();
    mode_ = mode::kAdd;
    ClearForm();
    if (module_.put_defaults) module_.put_defaults(*this);
  } else if (IsError()) {
    return Fatal();
  } else {
    mode_ = mode::kBrowse;
    if (!ReadAndShow()) return Fatal();
  }
  ShowMode();
  ShowStatus();
  ShowClock(true);
  if (module_.mode_entered) module_.mode_entered(*this);
  state_ = EditState{};
  state_.current_field = 1;
  phase_ = edit_phase::kNew;

  for (;;) {
    EditForm(form_.texts, form_.fields, state_, module_.table, phase_);
    ShowClock();
    int key = state_.key;
    if (key == 0 && state_.clicks > 0 && state_.click_row == 1 && state_.click_column >= 1 &&
        state_.click_column <= 8)
      key = key::kLeftButton;
    if (ErrorCode() == err::kFieldCheck) HandleFailedCheck();
    HandleFieldMoves();
    if (IsError()) return Fatal();
    if (key == key::kEsc) return Leave();
    if (!Dispatch(key)) return Fatal();
  }
}

// A field failed its check: the editor put its old text back and kept the
// cursor there. The user is told, and the error cell is cleared so the
// next data operation does not take the refusal for a data error.
void MaintenanceVisit::HandleFailedCheck() {
  int field = state_.previous_field;
  bool date = field >= 1 && field <= field_count_ && IsDateType(EffectiveType(Field(field)));
  PressAnyKey(date ? kInvalidDate : kInvalidEntry);
  SetError(0);
}

void MaintenanceVisit::HandleFieldMoves() {
  int left = state_.previous_field;
  int now = state_.current_field;
  if (left == 0 || left == now) return;
  if (module_.field_left) module_.field_left(*this, left);
  if (module_.field_entered && state_.current_field == now) module_.field_entered(*this, now);
}

bool MaintenanceVisit::Dispatch(int key) {
  switch (key) {
    case key::kF10:
      return mode_ == mode::kSearch ? Search() : Save();
    case key::kF1:
      if (mode_ != mode::kAdd) {
        EnterMode(mode::kAdd);
        GoToField(1);
      }
      return true;
    case key::kF2:
      if (mode_ != mode::kBrowse && !empty_) return BrowseModuleRecord();
      return true;
    case key::kF3:
      if (mode_ != mode::kSearch && !empty_) {
        EnterMode(mode::kSearch);
        GoToField(CurrentSearchOrder().first_field);
      }
      return true;
    case key::kF4:
      return mode_ == mode::kBrowse && module_.can_delete ? Delete() : true;
    case key::kF5:
      if ((mode_ == mode::kBrowse || mode_ == mode::kSearch) && module_.search_orders.size() > 1)
        return NextSearchOrder();
      return true;
    case key::kF8:
      return PickList();
    case key::kPgDn:
    case key::kPgUp:
    case key::kCtrlPgUp:
    case key::kCtrlPgDn:
      return mode_ == mode::kBrowse ? Page(key) : true;
    case key::kLeftButton: {
      int choice = ModeMenu();
      static const int kModeKeys[] = {key::kF1, key::kF2, key::kF3};
      if (choice >= 1 && choice <= 3 && choice != mode_) StuffKeys(ExtendedKey(kModeKeys[choice - 1]));
      return true;
    }
    case key::kAltH:
      ShowHelp(kHelpFile, module_.help_page);
      SetError(0);
      return true;
    default:
      return true;
  }
}

bool MaintenanceVisit::Page(int key) {
  switch (key) {
    case key::kPgDn: NextRecord(module_.table); break;
    case key::kPgUp: PreviousRecord(module_.table); break;
    case key::kCtrlPgUp: GoTop(module_.table); break;
    default: GoBottom(module_.table); break;
  }
  if (ErrorCode() == err::kIndexEnd && (key == key::kPgDn || key == key::kPgUp)) {
    SetError(0);
    EndOfTableTone();
  }
  if (IsError()) return false;
  return ReadAndShow();
}

bool MaintenanceVisit::Save() {
  if (module_.transaction && mode_ == mode::kBrowse && closed_) {
    Refuse(MessageText(5), 1);
    return true;
  }
  if (module_.save_checks && !module_.save_checks(*this)) return !IsError();
  WindowBox(0, 1, 10, 20, 12, 60, 112, 112);
  window_open_ = true;
  PrintAt(MessageText(4), 11, 25, 112);
  FlushScreen();
  ModuleMemory& memory = *module_.memory;
  record_before_save_ = memory.record;
  std::string record = mode_ == mode::kAdd ? BlankRecord(module_.table) : memory.record;
  if (IsError()) return false;
  if (FormToRecord(1, stored_fields_, TableHandle(module_.table), record, form_.fields, form_.texts) != 0 ||
      IsError())
    return false;
  memory.record = record;
  if (mode_ == mode::kAdd) AppendRecord(module_.table, record);
  else UpdateRecord(module_.table, record);
  if (ErrorCode() == err::kDuplicateKey) {
    // Nothing was added or changed: keep editing the typed values.
    SetError(0);
    memory.record = record_before_save_;
    CloseWindow();
    window_open_ = false;
    PressAnyKey(module_.duplicate_message);
    return true;
  }
  if (IsError()) return false;
  if (mode_ == mode::kAdd) empty_ = false;
  if (module_.after_save && !module_.after_save(*this)) return false;
  if (IsError()) return false;
  SuccessTone();
  CloseWindow();
  window_open_ = false;
  if (mode_ == mode::kBrowse) {
    if (!ReadAndShow()) return false;
  } else {
    ClearForm();
    if (module_.put_defaults) module_.put_defaults(*this);
    if (module_.mode_entered) module_.mode_entered(*this);
  }
  GoToField(1);
  return true;
}

// Browse mode on the module record, or on the record that follows it when
// it is gone; a table found empty meanwhile means Add mode.
bool MaintenanceVisit::BrowseModuleRecord() {
  SeekRecord(module_.table, module_.memory->record);
  return ShowSeekResult();
}

// After a seek: Browse mode on the record reached, or Add mode when the
// table turned out to be empty.
bool MaintenanceVisit::ShowSeekResult() {
  if (ErrorCode() == err::kIndexEnd) {
    SetError(0);
    empty_ = true;
    EnterMode(mode::kAdd);
    GoToField(1);
    return true;
  }
  if (IsError()) return false;
  mode_ = mode::kBrowse;
  if (!ReadAndShow()) return false;
  ShowMode();
  if (module_.mode_entered) module_.mode_entered(*this);
  GoToField(1);
  return true;
}

bool MaintenanceVisit::Search() {
  const SearchOrder& order = CurrentSearchOrder();
  bool all_blank = std::all_of(order.fields.begin(), order.fields.end(), [&](int f) { return FieldBlank(f); });
  if (all_blank && !force_search_) {
    if (!module_.blank_search) return BrowseModuleRecord();  // nothing typed: back to the record
    module_.blank_search(*this);
    return !IsError();
  }
  force_search_ = false;
  std::string record = BlankRecord(module_.table);
  if (IsError()) return false;
  if (FormToRecord(1, stored_fields_, TableHandle(module_.table), record, form_.fields, form_.texts) != 0 ||
      IsError())
    return false;
  module_.memory->record = record;
  SeekRecord(module_.table, record);
  return ShowSeekResult();
}

bool MaintenanceVisit::Delete() {
  if (module_.transaction && closed_) {
    PressAnyKey(MessageText(8));
    return true;
  }
  if (module_.delete_check) {
    std::string refusal = module_.delete_check(*this);
    if (IsError()) return false;
    if (!refusal.empty()) {
      PressAnyKey(refusal);
      return true;
    }
  }
  SuccessTone();
  if (!AskYesNo(MessageText(9))) return true;
  if (module_.before_delete && !module_.before_delete(*this)) return false;
  if (IsError()) return false;
  std::string record = module_.memory->record;
  DeleteRecord(module_.table, record);
  if (IsError()) return false;
  if (module_.after_delete && !module_.after_delete(*this)) return false;
  if (IsError()) return false;
  // Search with the values still on the screen: it lands on the record
  // that followed the deleted one, or in Add mode when none is left.
  mode_ = mode::kSearch;
  ShowMode();
  if (module_.transaction) force_search_ = true;
  else if (std::all_of(CurrentSearchOrder().fields.begin(), CurrentSearchOrder().fields.end(),
                       [&](int f) { return FieldBlank(f); }))
    force_search_ = true;  // a record with blank search fields is still followed by the next one
  SetIndex(module_.table, CurrentSearchOrder().index);
  StuffKeys(ExtendedKey(key::kF10));
  SuccessTone();
  SuccessTone();
  return true;
}

bool MaintenanceVisit::PickList() {
  int field = state_.current_field;
  std::optional<PickListSpec> list;
  if (mode_ == mode::kSearch) {
    const SearchOrder& order = CurrentSearchOrder();
    if (order.pick.table != 0 && (field == order.pick_field || order.pick_field == kAnyField)) list = order.pick;
  } else if (module_.pick_list) {
    list = module_.pick_list(*this, field);
  }
  if (!list) return true;
  int key = LookupList(list->table, list->field);
  if (IsError()) return false;
  if (key != key::kEnter) return true;
  std::string value = FieldText(list->table, list->field);
  if (IsError()) return false;
  // A Search mode list offered in any field fills the order's first field.
  if (mode_ == mode::kSearch && CurrentSearchOrder().pick_field == kAnyField) field = CurrentSearchOrder().first_field;
  SetFieldText(field, TrimRight(value));
  if (mode_ == mode::kSearch) {
    StuffKeys(ExtendedKey(key::kF10));
  } else if (list->then_field > 0) {
    // The cursor leaves the field as if moved there: the module's
    // field-exit and entry actions run.
    GoToField(list->then_field);
    if (module_.field_left) module_.field_left(*this, field);
    if (module_.field_entered) module_.field_entered(*this, list->then_field);
  } else {
    StuffKeys("\t");
  }
  return true;
}

// The next search order; in Browse mode the record shown stays, now
// positioned in the new order.
bool MaintenanceVisit::NextSearchOrder() {
  search_order_ = (search_order_ + 1) % static_cast<int>(module_.search_orders.size());
  SetIndex(module_.table, CurrentSearchOrder().index);
  if (module_.search_order_changed) module_.search_order_changed(*this);
  if (mode_ == mode::kSearch) {
    GoToField(CurrentSearchOrder().first_field);
    return true;
  }
  SeekRecord(module_.table, module_.memory->record);
  return ShowSeekResult();
}

std::string MaintenanceVisit::SupportFilesMessage() const {
  if (!module_.support_files_message.empty()) return module_.support_files_message;
  return MessageText(7);
}

int MaintenanceVisit::Fatal() {
  int code = ErrorCode();
  if (window_open_) {
    CloseWindow();
    window_open_ = false;
  }
  PressAnyKey(module_.data_error_message.empty() ? MessageText(13) : module_.data_error_message);
  if (!module_.within_caller) CloseAllTables();
  SetError(code);
  return -1;
}

int MaintenanceVisit::Leave() {
  if (!module_.within_caller) CloseAllTables();
  if (empty_) module_.memory->visited = false;
  return 0;
}

}  // namespace kelvo
