#include "data_screens/maintenance/maintenance.h"

#include <algorithm>

#include "core/calendar.h"
#include "core/error_cell.h"
#include "core/text.h"
#include "data_screens/pick_list.h"
#include "data_screens/write_failure.h"
#include "datastore/catalogue.h"
#include "datastore/copy_cascade.h"
#include "datastore/data_lock.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "datastore/record_transfer.h"
#include "formdata/field_types.h"
#include "formdata/form_library.h"
#include "forms/form_editor.h"
#include "forms/load_form.h"
#include "screen/input.h"
#include "screen/screen_library.h"
#include "screen/video.h"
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

std::string MaintenanceVisit::SupportFilesMessage() const {
  return module_.support_files_message.empty() ? MessageText(7) : module_.support_files_message;
}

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
  if (IsDateType(type)) return digits.empty() || digits == "19" || digits == CurrentCenturyText();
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
  // A refusal longer than one line of the box goes on several.
  PressAnyKeyWrapped(message);
  if (field > 0) GoToField(field);
}

bool MaintenanceVisit::CopyFromRelated(const RelatedRecordCopy& copy) {
  std::string typed = FieldValue(copy.trigger_field);
  if (IsBlank(typed)) return false;
  std::string probe = RecordWithField(copy.table, copy.key_field, typed);
  if (IsError()) return false;
  SetIndex(copy.table, copy.index);
  SeekRecord(copy.table, probe);
  if (ErrorCode() == err::kIndexEnd) {
    SetError(0);
    return false;
  }
  if (IsError()) return false;
  std::string related = ReadCurrent(copy.table);
  if (IsError()) return false;
  std::string found = TrimRight(RecordField(copy.table, related, copy.key_field));
  if (IsError() || UpperCase(found) != UpperCase(TrimRight(typed))) return false;
  for (const CopiedField& f : copy.fields) {
    std::string column = RecordField(copy.table, related, f.from);
    if (IsError()) return false;
    SetFieldText(f.to, ShownText(Field(f.to), column));
  }
  return true;
}

void MaintenanceVisit::PutDefaults() {
  for (const FieldDefault& d : module_.defaults) SetFieldText(d.field, d.text);
  if (module_.put_defaults) module_.put_defaults(*this);
}

// After every mode change the label hints start over in the normal
// attribute, and the module hears of the change.
void MaintenanceVisit::ShowMode() {
  if (module_.show_mode_label)
    module_.show_mode_label(*this, mode_);
  else
    ShowModeLabel(mode_);
}

void MaintenanceVisit::ResetHints() {
  for (std::size_t i = 0; i < module_.label_hints.size(); ++i) PaintHint(static_cast<int>(i), false);
  painted_hint_ = -1;
  if (module_.mode_entered) module_.mode_entered(*this);
  ShowOrderLabels();
}

void MaintenanceVisit::PaintHint(int hint, bool highlighted) {
  const LabelHint& h = module_.label_hints[static_cast<std::size_t>(hint)];
  PaintAttr(h.row, h.left, h.row, h.right, highlighted ? highlight_attr_ : normal_attr_);
}

// The hint of the field the cursor is in (in the hint's modes) is the one
// highlighted; whatever path moved the cursor, the highlight follows it.
void MaintenanceVisit::UpdateHints() {
  int wanted = -1;
  for (std::size_t i = 0; i < module_.label_hints.size(); ++i) {
    const LabelHint& h = module_.label_hints[i];
    if (h.field == state_.current_field && (h.modes & modes::Of(mode_)) != 0) {
      wanted = static_cast<int>(i);
      break;
    }
  }
  if (wanted == painted_hint_) return;
  if (painted_hint_ >= 0) PaintHint(painted_hint_, false);
  if (wanted >= 0) PaintHint(wanted, true);
  painted_hint_ = wanted;
}

// Every search order's label in the normal attribute, the current one's
// highlighted where the module lights it in this mode.
void MaintenanceVisit::ShowOrderLabels() {
  for (const SearchOrder& o : module_.search_orders)
    if (o.label.row > 0) PaintAttr(o.label.row, o.label.first_column, o.label.row, o.label.last_column, normal_attr_);
  const Label& lit = CurrentSearchOrder().label;
  if (lit.row > 0 && (mode_ != mode::kAdd || module_.order_label_in_add))
    PaintAttr(lit.row, lit.first_column, lit.row, lit.last_column, highlight_attr_);
}

bool MaintenanceVisit::OrderLabelLit(const Label& label) const {
  if (mode_ == mode::kAdd && !module_.order_label_in_add) return false;
  const Label& lit = CurrentSearchOrder().label;
  return lit.row > 0 && lit.row == label.row && lit.first_column == label.first_column;
}

void MaintenanceVisit::ClearForm() {
  for (int i = 1; i <= field_count_; ++i) form_.texts[static_cast<std::size_t>(i)][kShownText].clear();
  FormBuffer(form_.texts).clear();
  phase_ = edit_phase::kNew;
}

void MaintenanceVisit::ShowStatus() {
  if (module_.transaction) ShowRecordStatus(closed_);
}

bool MaintenanceVisit::ReadAndShow() {
  loaded_view_ = OtherCopiesSaves();
  std::string record = ReadCurrent(module_.table);
  if (IsError()) return false;
  module_.memory->record = record;
  FormBuffer(form_.texts).clear();
  if (RecordToForm(1, stored_fields_, TableHandle(module_.table), record, form_.fields, form_.texts) != 0) return false;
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
    if (mode_ == mode::kAdd) PutDefaults();
    ShowStatus();
  }
  if (mode_ == mode::kSearch) SetIndex(module_.table, CurrentSearchOrder().index);
  ShowMode();
  ResetHints();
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
    PutDefaults();
  } else if (IsError()) {
    return Fatal();
  } else {
    mode_ = mode::kBrowse;
    if (!ReadAndShow()) return Fatal();
  }
  ShowMode();
  ShowStatus();
  ShowClock(true);
  ResetHints();
  state_ = EditState{};
  state_.current_field = 1;
  phase_ = edit_phase::kNew;

  for (;;) {
    UpdateHints();
    EditForm(form_.texts, form_.fields, state_, module_.table, phase_);
    ShowClock();
    int key = state_.key;
    if (key == 0 && state_.clicks > 0 && state_.click_row == 1 && state_.click_column >= 1 && state_.click_column <= 8)
      key = key::kLeftButton;
    last_key_ = key;
    if (ErrorCode() == err::kFieldCheck) HandleFailedCheck();
    HandleFieldMoves(key);
    if (IsError()) return Fatal();
    if (key == key::kEsc) return Leave();
    if (!Dispatch(key)) return Fatal();
  }
}

// A field failed its check: the editor put its old text back and kept the
// cursor there. The user is told, and the error cell is cleared so the
// next data operation does not take the refusal for a data error.
// Screens answer some fields only (or none): the cell is cleared anyway,
// since the editor has already put the old text back.
void MaintenanceVisit::HandleFailedCheck() {
  int field = state_.previous_field;
  bool date = field >= 1 && field <= field_count_ && IsDateType(EffectiveType(Field(field)));
  SetError(0);
  if (module_.failed_check == FailedCheckAnswer::kSilent) return;
  if (date)
    PressAnyKey(kInvalidDate);
  else if (module_.failed_check == FailedCheckAnswer::kAnyField)
    PressAnyKey(kInvalidEntry);
  SetError(0);
}

// The cursor left a field: the copies it triggers (a related record not
// on file, or unreadable, is not this screen's error), then the module's
// own actions.
void MaintenanceVisit::HandleFieldMoves(int key) {
  int left = state_.previous_field;
  int now = state_.current_field;
  if (left == 0 || left == now) return;
  LeaveField(left, now, key);
}

void MaintenanceVisit::LeaveField(int left, int now, int key) {
  for (const RelatedRecordCopy& copy : module_.copies) {
    if (copy.trigger_field != left || (copy.modes & modes::Of(mode_)) == 0) continue;
    bool found = CopyFromRelated(copy);
    SetError(0);
    if (found && copy.cursor_to > 0) GoToField(copy.cursor_to);
  }
  if (module_.field_left) module_.field_left(*this, left, key);
  if (module_.field_entered && state_.current_field == now) module_.field_entered(*this, now);
}

bool MaintenanceVisit::Dispatch(int key) {
  if (module_.key_override) {
    bool ok = true;
    if (module_.key_override(*this, key, ok)) return ok;
  }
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
    case key::kPgDn:
      NextRecord(module_.table);
      break;
    case key::kPgUp:
      PreviousRecord(module_.table);
      break;
    case key::kCtrlPgUp:
      GoTop(module_.table);
      break;
    default:
      GoBottom(module_.table);
      break;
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
    // The stored values come back, so the screen never shows what the
    // file does not hold.
    Refuse(MessageText(5), 1);
    return ReadAndShow();
  }
  bool refused = false;
  // Other copies' saves seen when the checks ran: with none since, the
  // checks under the save's turn would find the same.
  const std::uint64_t checked_view = OtherCopiesSaves();
  if (!RunSaveChecks(false, refused)) return false;
  if (refused) return true;
  WindowBox(0, 1, 10, 20, 12, 60, 112, 112);
  window_open_ = true;
  PrintAt(MessageText(4), 11, 25, 112);
  FlushScreen();
  if (!RunSaveChecks(true, refused)) return false;
  if (refused) return true;
  ModuleMemory& memory = *module_.memory;
  record_before_save_ = memory.record;
  std::string record = mode_ == mode::kAdd ? BlankRecord(module_.table) : memory.record;
  if (IsError()) return false;
  if (FormToRecord(1, stored_fields_, TableHandle(module_.table), record, form_.fields, form_.texts) != 0) return false;
  memory.record = record;
  // Settings other copies keep are saved only while no other copy runs.
  std::optional<DirectoryAlone> alone;
  if (module_.save_alone && !alone.emplace().held()) {
    memory.record = record_before_save_;
    RefuseAfterUnit({DirectoryAlone::RefusalText(), 0});
    return true;
  }
  // The record, the copies it carries and the module's follow-ups are one
  // unit: stored together, or (a failing write) not at all. From here the
  // save has its turn among the copies of the program and sees the latest
  // data.
  SaveUnit unit;
  if (mode_ == mode::kBrowse) {
    const std::string changed = ChangedElsewhere(record_before_save_);
    if (IsError()) return false;
    if (!changed.empty()) {
      unit.Abandon();
      memory.record = record_before_save_;
      return ShowChangedElsewhere(changed);
    }
  }
  if (module_.check_in_save && OtherCopiesSaves() != checked_view) {
    const Verdict verdict = module_.check_in_save(*this);
    if (verdict.kind != Verdict::kPass) {
      unit.Abandon();
      memory.record = record_before_save_;
      if (verdict.kind == Verdict::kDataError) return false;
      RefuseAfterUnit(verdict.refusal);
      return true;
    }
  }
  if (mode_ == mode::kAdd)
    AppendRecord(module_.table, record);
  else
    UpdateRecord(module_.table, record);
  if (ErrorCode() == err::kDuplicateKey && !module_.duplicate_message.empty()) {
    // Nothing was added or changed (an added record stays in the table
    // marked deleted): keep editing the typed values.
    SetError(0);
    memory.record = record_before_save_;
    if (int code = unit.Finish(); code != 0) return WriteFailed(code, unit, "saved");
    CloseSaveWindow();
    PressAnyKey(module_.duplicate_message);
    return true;
  }
  if (!IsError() && mode_ == mode::kBrowse && module_.copies_elsewhere != nullptr)
    CarryChanges(*module_.copies_elsewhere, record_before_save_, memory.record);
  bool hooks_ok = true;
  if (!IsError() && module_.after_save) hooks_ok = module_.after_save(*this);
  int code = ErrorCode();
  if (code == 0 && hooks_ok)
    code = unit.Finish();
  else
    unit.Abandon();
  if (code == 0 && !hooks_ok) return false;
  if (code != 0) {
    memory.record = record_before_save_;
    return WriteFailed(code, unit, "saved");
  }
  if (mode_ == mode::kAdd) empty_ = false;
  SuccessTone();
  CloseSaveWindow();
  if (module_.after_stored) module_.after_stored(*this);
  if (mode_ == mode::kBrowse) {
    if (!ReadAndShow()) return false;
  } else {
    ClearForm();
    PutDefaults();
    ResetHints();
  }
  GoToField(1);
  return true;
}

// A save or delete that did not go through. A failing write whose unit
// was put back is told to the user, and editing goes on with the typed
// values (the record shown is as it was); anything else is a data error.
bool MaintenanceVisit::WriteFailed(int code, const SaveUnit& unit, std::string_view done) {
  SetError(code);
  if (!IsWriteFailure(code)) return false;
  SetError(0);
  CloseSaveWindow();
  PressAnyKey(WriteFailureMessage(code, "record", done));
  if (const std::string advice = WriteFailureAdvice(code); !advice.empty()) PressAnyKey(advice);
  return true;
}

void MaintenanceVisit::CloseSaveWindow() {
  if (!window_open_) return;
  CloseWindow();
  window_open_ = false;
}

// Runs the save checks of one kind (before or inside the window) in the
// module's order. A refusal shows its message (the window closed first)
// and sets `refused`; false means a data error.
std::string MaintenanceVisit::ChangedElsewhere(const std::string& loaded) {
  if (OtherCopiesSaves() == loaded_view_) return {};
  const std::string now = ReadCurrent(module_.table);
  if (IsError()) return {};
  if (now.empty() || now[0] == '*') return "deleted";
  return now == loaded ? std::string() : "changed";
}

bool MaintenanceVisit::ShowChangedElsewhere(const std::string& what) {
  CloseSaveWindow();
  PressAnyKey("The record was " + what + " by another user");
  if (what == "changed") return ReadAndShow();
  // Gone: the record that now follows it, or Add mode in an empty table.
  SetIndex(module_.table, CurrentSearchOrder().index);
  return BrowseModuleRecord();
}

void MaintenanceVisit::RefuseAfterUnit(const Refusal& refusal) {
  CloseSaveWindow();
  if (!refusal.message.empty())
    Refuse(refusal.message, refusal.field);
  else if (refusal.field > 0)
    GoToField(refusal.field);
}

bool MaintenanceVisit::RunSaveChecks(bool in_window, bool& refused) {
  refused = false;
  for (const SaveCheck& check : module_.save_checks) {
    if (check.in_window != in_window) continue;
    std::optional<Refusal> refusal;
    switch (check.kind) {
      case SaveCheck::kRequired:
        if (FieldBlank(check.field)) refusal = Refusal{check.message, check.field};
        break;
      case SaveCheck::kCopy: {
        if (check.copy < 0 || static_cast<std::size_t>(check.copy) >= module_.copies.size()) break;
        const RelatedRecordCopy& copy = module_.copies[static_cast<std::size_t>(check.copy)];
        if (check.only_in_trigger && state_.current_field != copy.trigger_field) break;
        CopyFromRelated(copy);
        break;
      }
      case SaveCheck::kCustom: {
        if (!check.check) break;
        Verdict verdict = check.check(*this);
        if (verdict.kind == Verdict::kDataError) return false;
        if (verdict.kind == Verdict::kRefuse) refusal = verdict.refusal;
        break;
      }
    }
    if (IsError()) return false;
    if (refusal) {
      CloseSaveWindow();
      if (!refusal->message.empty())
        Refuse(refusal->message, refusal->field);
      else if (refusal->field > 0)
        GoToField(refusal->field);
      refused = true;
      return true;
    }
  }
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
  ResetHints();
  GoToField(1);
  return true;
}

bool MaintenanceVisit::Search() {
  const SearchOrder& order = CurrentSearchOrder();
  bool all_blank = std::all_of(order.fields.begin(), order.fields.end(), [&](int f) { return FieldBlank(f); });
  if (all_blank && !force_search_) {
    if (!module_.blank_search) return BrowseModuleRecord();  // nothing typed: back to the record
    Refuse(module_.blank_search->message, module_.blank_search->field);
    return true;
  }
  force_search_ = false;
  std::string record = BlankRecord(module_.table);
  if (IsError()) return false;
  if (FormToRecord(1, stored_fields_, TableHandle(module_.table), record, form_.fields, form_.texts) != 0) return false;
  module_.memory->record = record;
  SeekRecord(module_.table, record);
  return ShowSeekResult();
}

bool MaintenanceVisit::Delete() {
  if (module_.transaction && closed_) {
    PressAnyKey(MessageText(8));
    return true;
  }
  const std::uint64_t checked_view = OtherCopiesSaves();
  if (module_.delete_check) {
    std::string refusal = module_.delete_check(*this);
    if (IsError()) return false;
    if (!refusal.empty()) {
      PressAnyKey(refusal);
      return true;
    }
  }
  std::string question;
  if (module_.delete_question) {
    question = module_.delete_question(*this);
    if (IsError()) return false;
  }
  SuccessTone();
  if (question.empty() ? !AskYesNo(MessageText(9)) : !AskYesNo(question, false)) return true;
  std::optional<DirectoryAlone> alone;
  if (module_.save_alone && !alone.emplace().held()) {
    PressAnyKey(DirectoryAlone::RefusalText());
    return true;
  }
  // The reversing updates, the record and its dependent deletions are one
  // unit, like a save.
  SaveUnit unit;
  const std::string changed = ChangedElsewhere(module_.memory->record);
  if (IsError()) return false;
  if (!changed.empty()) {
    unit.Abandon();
    return ShowChangedElsewhere(changed);
  }
  // Asked again with the latest data in view: another copy may have moved
  // what the check looks at while the question was on the screen.
  if (module_.delete_check && OtherCopiesSaves() != checked_view) {
    const std::string refusal = module_.delete_check(*this);
    if (IsError()) return false;
    if (!refusal.empty()) {
      unit.Abandon();
      PressAnyKey(refusal);
      return true;
    }
  }
  bool hooks_ok = true;
  if (module_.before_delete) hooks_ok = module_.before_delete(*this);
  std::string record = module_.memory->record;
  if (hooks_ok && !IsError()) DeleteRecord(module_.table, record);
  if (hooks_ok && !IsError() && module_.delete_copies && module_.copies_elsewhere != nullptr)
    DeleteCopies(*module_.copies_elsewhere, record);
  if (hooks_ok && !IsError() && module_.after_delete) hooks_ok = module_.after_delete(*this);
  int code = ErrorCode();
  if (code == 0 && hooks_ok)
    code = unit.Finish();
  else
    unit.Abandon();
  if (code == 0 && !hooks_ok) return false;
  if (code != 0) return WriteFailed(code, unit, "deleted");
  // Search with the values still on the screen: it lands on the record
  // that followed the deleted one, or in Add mode when none is left.
  mode_ = mode::kSearch;
  ShowMode();
  if (module_.transaction)
    force_search_ = true;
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
  PickListEntry order_list;
  const PickListEntry* list = nullptr;
  const SearchOrder& order = CurrentSearchOrder();
  if (mode_ == mode::kSearch && order.pick.table != 0 && (field == order.pick_field || order.pick_field == kAnyField)) {
    // A list offered in any field fills the order's first field.
    order_list = {.field = field,
                  .table = order.pick.table,
                  .table_field = order.pick.field,
                  .into_field = order.pick_field == kAnyField ? order.first_field : 0};
    list = &order_list;
  }
  for (const PickListEntry& entry : module_.pick_lists) {
    if (list != nullptr) break;
    if ((entry.modes & modes::Of(mode_)) == 0) continue;
    if (entry.field != kAnyField && entry.field != field) continue;
    if (mode_ == mode::kSearch && entry.search_order >= 0 && entry.search_order != search_order_) continue;
    list = &entry;
    break;
  }
  if (list == nullptr) return true;
  int key = LookupList(list->table, list->table_field);
  if (IsError()) return false;
  if (key != key::kEnter) return true;
  std::string value = FieldText(list->table, list->table_field);
  if (IsError()) return false;
  SetFieldText(list->into_field > 0 ? list->into_field : field, TrimRight(value));
  if (mode_ == mode::kSearch) {
    StuffKeys(ExtendedKey(key::kF10));
  } else if (list->then_field > 0) {
    // The cursor leaves the field as if moved there: the copies and the
    // module's field-exit and entry actions run.
    GoToField(list->then_field);
    LeaveField(field, list->then_field, key::kF8);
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
  ShowOrderLabels();
  if (mode_ == mode::kSearch) {
    GoToField(CurrentSearchOrder().first_field);
    return true;
  }
  SeekRecord(module_.table, module_.memory->record);
  return ShowSeekResult();
}

int MaintenanceVisit::Fatal() {
  int code = ErrorCode();
  CloseSaveWindow();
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
