#include "settings/configuration.h"

#include <string>

#include "core/error_cell.h"
#include "core/text.h"
#include "data_screens/pick_list.h"
#include "data_screens/write_failure.h"
#include "datastore/catalogue.h"
#include "datastore/data_lock.h"
#include "datastore/record_ops.h"
#include "datastore/record_transfer.h"
#include "fields/form_fields.h"
#include "formdata/form_library.h"
#include "forms/form_editor.h"
#include "forms/load_form.h"
#include "reference/refrigerant_properties_screen.h"
#include "screen/input.h"
#include "screen/screen_library.h"
#include "screen/video.h"
#include "settings/printers.h"
#include "shell/ui/help_viewer.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

namespace f = fields::CONFIG;

constexpr std::string_view kFormName = f::kFormName;
constexpr std::string_view kHelpFile = "KELVO.HLP";

constexpr int kPrinterNameWidth = 30;

// A new configuration: printer port 1, 80 columns, 66 lines.
struct FieldDefault {
  int field;
  const char* text;
};
constexpr FieldDefault kDefaults[] = {{f::PORT, "1"}, {f::WIDTH, "80"}, {f::PAGELEN, "66"}, {f::DOSPATH, "C:\\DOS"}};

// The label of the printer field (row 17, columns 10 to 23) is highlighted
// while the cursor is in the field: it hints at F8 and Alt-P.
constexpr int kHintRow = 17, kHintLeft = 10, kHintRight = 23;

class ConfigurationScreen {
 public:
  int Run();

 private:
  int DataError();
  bool Load();
  std::string Value(int field) const { return TrimRight(form_.texts[static_cast<std::size_t>(field)][kShownText]); }
  void SetValue(int field, std::string_view text);
  // True when the printer width is blank, 80 or 132.
  bool WidthAccepted() const;
  void RefuseWidth();
  bool PortAccepted() const;
  void RefusePort();
  void FieldMoves(int left, int entered);
  // Each returns false when a data error must end the screen.
  bool Save(bool& saved);
  bool PrinterList();
  void PrinterDefinitions();
  // The refrigerant properties screen (Alt-G); false after a data error.
  bool RefrigerantProperties();

  Form form_;
  EditState state_;
  int phase_ = edit_phase::kNew;
  int stored_fields_ = 0;
  bool new_record_ = false;
  std::string record_;
  int highlight_attr_ = 159;
  int bright_attr_ = 31;
};

int ConfigurationScreen::Run() {
  MousePresses(1);
  if (FormFieldCount(kFormLibraryName, kFormName) == 0) {
    PressAnyKey("Unable to locate support files");
    return 0;
  }
  OpenTable(kConfiguration);
  if (!IsError()) OpenTable(kPrinters);
  if (!IsError()) OpenTable(kRefrigerantProperties);
  if (IsError()) return DataError();
  bool monochrome = IsMonochrome();
  highlight_attr_ = monochrome ? 240 : 159;
  bright_attr_ = monochrome ? 15 : 31;
  BrightBackgrounds();
  if (LoadForm(kFormLibraryName, kFormName, form_) != 0 || form_.fields.empty()) {
    CloseAllTables();
    SetError(0);
    PressAnyKey("Unable to locate support files");
    return 0;
  }
  stored_fields_ = form_.FieldCount() - ExtraCount(kConfiguration);
  if (monochrome) {
    ReplaceAttr(24, 1, 25, 80, 143, 240);
    ReplaceAttr(24, 1, 25, 80, 112, 0);
  }
  if (!Load()) return DataError();
  // On the first run Esc ends the program, and the status bar says so.
  if (new_record_) PrintAt("Exit     ", 24, 28, bright_attr_);
  ShowClock(true);
  state_ = EditState{};
  state_.current_field = 1;
  phase_ = edit_phase::kNew;
  int last_field = 0;

  for (;;) {
    EditForm(form_.texts, form_.fields, state_, kConfiguration, phase_);
    ShowClock();
    if (ErrorCode() == err::kFieldCheck) {
      // The editor kept the cursor on the field and its old text; say so
      // and clear the cell, so the refusal is not taken for a data error.
      PressAnyKey("Invalid entry - please try again!");
      SetError(0);
    }
    if (state_.current_field != last_field) {
      FieldMoves(last_field, state_.current_field);
      last_field = state_.current_field;
    }
    switch (state_.key) {
      case key::kF10: {
        if (!WidthAccepted()) {
          RefuseWidth();
          break;
        }
        if (!PortAccepted()) {
          RefusePort();
          break;
        }
        bool saved = false;
        if (!Save(saved)) return DataError();
        if (!saved) break;  // a failing write, told: the user may try again
        SuccessTone();
        CloseAllTables();
        return 0;
      }
      case key::kF8:
        if (state_.current_field == f::PRINTER && !PrinterList()) return DataError();
        break;
      case key::kAltH:
        ShowHelp(kHelpFile, help_page::kConfiguration);
        SetError(0);
        break;
      case key::kAltP:
        PrinterDefinitions();
        break;
      case key::AltLetter('g'):
        if (!RefrigerantProperties()) return DataError();
        break;
      case key::kEsc:
        CloseAllTables();
        return 0;
      default:
        break;
    }
  }
}

// The first record in index order, or a new one with the defaults.
bool ConfigurationScreen::Load() {
  GoTop(kConfiguration);
  for (int i = 1; i < static_cast<int>(form_.texts.size()); ++i)
    form_.texts[static_cast<std::size_t>(i)][kShownText].clear();
  FormBuffer(form_.texts).clear();
  if (ErrorCode() == err::kIndexEnd) {
    SetError(0);
    new_record_ = true;
    record_ = BlankRecord(kConfiguration);
    if (IsError()) return false;
    for (const FieldDefault& d : kDefaults) form_.texts[static_cast<std::size_t>(d.field)][kShownText] = d.text;
    return true;
  }
  if (IsError()) return false;
  record_ = ReadCurrent(kConfiguration);
  if (IsError()) return false;
  return RecordToForm(1, stored_fields_, TableHandle(kConfiguration), record_, form_.fields, form_.texts) == 0 &&
         !IsError();
}

void ConfigurationScreen::SetValue(int field, std::string_view text) {
  const FieldDescriptor& d = form_.fields[static_cast<std::size_t>(field)];
  form_.texts[static_cast<std::size_t>(field)][kShownText] = PadRight(text, static_cast<std::size_t>(d.DisplayWidth()));
}

bool ConfigurationScreen::WidthAccepted() const {
  std::string width = Value(f::WIDTH);
  if (IsBlank(width)) return true;
  int columns = ParseInteger(width);
  return columns == 80 || columns == 132;
}

// The port is one digit: 0 for none, 1 to 9 for LPT1 to LPT9. A sign or a
// blank would only fail later, when a report is printed.
bool ConfigurationScreen::PortAccepted() const {
  const std::string port = TrimRight(TrimLeft(Value(f::PORT)));
  return port.size() == 1 && port[0] >= '0' && port[0] <= '9';
}

void ConfigurationScreen::RefusePort() {
  PressAnyKey("Printer port must be 0 (none) or 1 to 9");
  state_.current_field = f::PORT;
  state_.previous_field = 0;
  phase_ = edit_phase::kNew;
}

void ConfigurationScreen::RefuseWidth() {
  PressAnyKey("Form width must be 80 or 132 columns");
  SetValue(f::WIDTH, "80");
  state_.current_field = f::WIDTH;
  state_.previous_field = 0;
  phase_ = edit_phase::kNew;
}

void ConfigurationScreen::FieldMoves(int left, int entered) {
  if (entered == f::PRINTER) PaintAttr(kHintRow, kHintLeft, kHintRow, kHintRight, highlight_attr_);
  if (left == f::PRINTER) PaintAttr(kHintRow, kHintLeft, kHintRow, kHintRight, bright_attr_);
  if (left == f::WIDTH && !WidthAccepted()) RefuseWidth();
}

// Saved, or (a failing write that changed nothing) refused with a message.
bool ConfigurationScreen::Save(bool& saved) {
  saved = false;
  std::string record = record_;
  if (FormToRecord(1, stored_fields_, TableHandle(kConfiguration), record, form_.fields, form_.texts) != 0)
    return false;
  // The other copies of the program keep the settings they started with:
  // they change only while no other copy works here.
  DirectoryAlone alone;
  if (!alone.held()) {
    PressAnyKey(DirectoryAlone::RefusalText());
    return true;
  }
  SaveUnit unit;
  if (new_record_)
    AppendRecord(kConfiguration, record);
  else
    UpdateRecord(kConfiguration, record);
  int code = ErrorCode();
  if (code == 0)
    code = unit.Finish();
  else
    unit.Abandon();
  if (code == 0) {
    saved = true;
    return true;
  }
  SetError(code);
  if (!IsWriteFailure(code)) return false;
  SetError(0);
  PressAnyKey(WriteFailureMessage(code, "configuration"));
  if (const std::string advice = WriteFailureAdvice(code); !advice.empty()) PressAnyKey(advice);
  return true;
}

bool ConfigurationScreen::PrinterList() {
  HideCursor();
  int key = LookupList(kPrinters, 1, pick::kWidth, pick::kHeight, pick::kTop, pick::kLeft);
  bool ok = !IsError();
  if (ok && key == key::kEnter) {
    std::string name = FieldText(kPrinters, 1);
    ok = !IsError();
    if (ok) {
      SetValue(f::PRINTER, TrimRight(name));
      phase_ = edit_phase::kNew;
    }
  }
  ShowCursor();
  return ok;
}

void ConfigurationScreen::PrinterDefinitions() {
  RegionBuffer screen = SaveRegion(1, 1, 25, 80);
  std::string name = EditPrinters(Value(f::PRINTER));
  SetValue(f::PRINTER, name.substr(0, kPrinterNameWidth));
  RestoreRegion(1, 1, 25, 80, screen);
  // The printer screen keeps its own colours: put ours back.
  BrightBackgrounds();
  phase_ = edit_phase::kNew;
}

bool ConfigurationScreen::RefrigerantProperties() {
  RegionBuffer screen = SaveRegion(1, 1, 25, 80);
  const int result = EditRefrigerantProperties();
  RestoreRegion(1, 1, 25, 80, screen);
  BrightBackgrounds();
  phase_ = edit_phase::kNew;
  return result == 0;
}

int ConfigurationScreen::DataError() {
  int code = ErrorCode();
  CloseAllTables();
  PressAnyKey("Error accessing configuration");
  SetError(code);
  return -1;
}

}  // namespace

int ConfigureProgram() {
  ConfigurationScreen screen;
  return screen.Run();
}

}  // namespace kelvo
