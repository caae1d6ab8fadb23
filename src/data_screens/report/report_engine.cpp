#include "data_screens/report/report_engine.h"

#include <algorithm>
#include <chrono>

#include "core/cp437.h"
#include "core/csv_text.h"
#include "core/error_cell.h"
#include "core/file_services.h"
#include "core/text.h"
#include "data_screens/pick_list.h"
#include "data_screens/report/output_name.h"
#include "data_screens/report/report_output.h"
#include "data_screens/report/report_production.h"
#include "data_screens/report/report_settings.h"
#include "data_screens/report/report_viewer.h"
#include "data_screens/report/table_cursor.h"
#include "datastore/catalogue.h"
#include "datastore/record_ops.h"
#include "formdata/date_text.h"
#include "formdata/field_types.h"
#include "formdata/form_library.h"
#include "forms/form_editor.h"
#include "forms/load_form.h"
#include "platform/signals.h"
#include "screen/input.h"
#include "screen/screen_library.h"
#include "screen/sound_time.h"
#include "screen/video.h"
#include "shell/ui/help_viewer.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

constexpr std::string_view kHelpFile = "KELVO.HLP";
constexpr std::string_view kReadError = "Error reading data files";
constexpr std::string_view kCreateError = "Error creating report";
constexpr std::string_view kInvalidDate = "Invalid date - please try again!";
constexpr std::string_view kInvalidEntry = "Invalid entry - please try again!";
constexpr char kFormFeed = '\f';

// A poll of an idle terminal waits a moment for input, so a long report
// looks at the keyboard only twice a second.
int g_poll_interval_ms = 500;

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string ErrorOccurred(int code) { return "Error " + std::to_string(code) + " occurred"; }

}  // namespace

void SetReportPollInterval(int ms) { g_poll_interval_ms = std::max(0, ms); }

// ---- ReportForm -------------------------------------------------------------

bool ReportForm::Load(std::string_view form_name) {
  const int count = FormFieldCount(kFormLibraryName, form_name);
  if (count <= 0) return false;
  form_.fields.assign(static_cast<std::size_t>(count) + 1, FieldDescriptor{});
  form_.texts.assign(static_cast<std::size_t>(count) + 1, FieldTextRow{});
  return LoadFormFields(kFormLibraryName, form_name, 0, form_.fields, form_.texts) == form_status::kLoaded &&
         !form_.fields.empty();
}

void ReportForm::SetDefaults(const ReportDefinition& definition) {
  Form& f = form_;
  for (int i = 1; i <= f.FieldCount(); ++i) f.texts[static_cast<std::size_t>(i)][kShownText].clear();
  FormBuffer(f.texts).clear();
  if (definition.destination_field > 0 && definition.destination_field <= f.FieldCount())
    f.texts[static_cast<std::size_t>(definition.destination_field)][kShownText] = "PRINTER";
  for (const auto& [field, text] : definition.defaults) {
    if (field >= 1 && field <= f.FieldCount()) f.texts[static_cast<std::size_t>(field)][kShownText] = text;
  }
}

int ReportForm::FieldCount() const { return form_.FieldCount(); }

bool ReportForm::IsDate(int i) const {
  return i >= 1 && i <= FieldCount() && IsDateType(EffectiveType(form_.fields[static_cast<std::size_t>(i)]));
}

int ReportForm::Width(int i) const {
  if (i < 1 || i > FieldCount()) return 0;
  return std::max(0, form_.fields[static_cast<std::size_t>(i)].DisplayWidth());
}

int ReportForm::Put(int i, std::string_view text) {
  if (i < 1 || i > FieldCount()) return check::kBadValue;
  std::string& shown = form_.texts[static_cast<std::size_t>(i)][kShownText];
  const std::string before = shown;
  shown = PadRight(text, static_cast<std::size_t>(Width(i)));
  const int result = CheckField(i, form_.texts, form_.fields);
  if (result != check::kPassed) shown = before;
  return result;
}

std::string ReportForm::Text(int i) const {
  if (i < 1 || i > FieldCount()) return {};
  const FieldDescriptor& field = form_.fields[static_cast<std::size_t>(i)];
  return PadRight(form_.texts[static_cast<std::size_t>(i)][kShownText],
                  static_cast<std::size_t>(std::max(0, field.DisplayWidth())));
}

std::string ReportForm::Trimmed(int i) const { return TrimRight(TrimLeft(Text(i))); }

bool ReportForm::Blank(int i) const { return IsBlank(Text(i)); }

bool ReportForm::StartsBlank(int i) const { return IsBlank(Text(i).substr(0, 2)); }

bool ReportForm::Yes(int i) const { return TrimLeft(Text(i)).substr(0, 1) == "Y"; }

std::string ReportForm::RecordDate(int i, std::string_view if_blank) const {
  if (StartsBlank(i)) return std::string(if_blank);
  return DateToRecord(Text(i));
}

void ReportForm::SetText(int i, std::string_view text) {
  if (i < 1 || i > FieldCount()) return;
  const FieldDescriptor& field = form_.fields[static_cast<std::size_t>(i)];
  form_.texts[static_cast<std::size_t>(i)][kShownText] =
      PadRight(text, static_cast<std::size_t>(std::max(0, field.DisplayWidth())));
  CheckField(i, form_.texts, form_.fields);
  if (shown_) ShowFields(i, i, form_.texts, form_.fields);
}

// ---- ReportRun --------------------------------------------------------------

ReportRun::ReportRun(const ReportDefinition& definition, ReportOutput& output, std::string title, bool printer,
                     bool keyboard)
    : definition_(definition),
      output_(output),
      title_(std::move(title)),
      printer_(printer),
      keyboard_(keyboard),
      page_limit_(LinesPerPage() - definition.page_limit_reduction),
      rule_(std::size_t(std::max(0, definition.width)), '-'),
      poll_interval_ms_(g_poll_interval_ms) {}

void ReportRun::Raw(std::string_view text) {
  if (!rows_only_) output_.Write(text);
}

void ReportRun::Line(std::string_view text, int empty_after) {
  if (rows_only_) return;
  output_.Write(text);
  output_.Write(std::string_view("\r\n", 2));
  ++line_counter_;
  for (int i = 0; i < empty_after; ++i) {
    output_.Write("\r\n");
    ++line_counter_;
  }
  if (definition_.paged && line_counter_ > PageLimit()) NewPage();
}

void ReportRun::StartPage() {
  if (rows_only_) return;
  if (definition_.paged) {
    // The header's text is built once a day; pages change only its number.
    const int today = Today();
    if (today != header_day_) {
      header_day_ = today;
      header_ = PageHeaderAroundNumber(definition_.width, title_);
    }
    output_.Write(header_.before_number);
    output_.Write(PageNumberText(page_));
    output_.Write(header_.after_number);
  }
  WriteHeadings();
}

void ReportRun::WriteHeadings() {
  line_counter_ = 4;
  if (rows_only_) return;
  if (definition_.paged && !definition_.headings.empty()) {
    output_.Write(definition_.headings);
    output_.Write("\r\n");
    output_.Write(rule_);
    output_.Write("\r\n");
    line_counter_ = 6;
  }
}

void ReportRun::NewPage() {
  if (rows_only_) return;
  output_.Write(std::string(1, kFormFeed));
  ++page_;
  StartPage();
}

namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A value as its CSV column shows it.
std::string CsvCell(const CsvColumn& column, std::string_view raw) {
  std::string text = TrimRight(TrimLeft(raw));
  switch (column.kind) {
    case CsvKind::kDate:
      if (text.size() == 8 && AllDigits(text))
        return text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2);
      if (text.size() == 10 && text[2] == '-' && text[5] == '-')
        return text.substr(6, 4) + "-" + text.substr(0, 2) + "-" + text.substr(3, 2);
      return Cp437ToUtf8(text);
    case CsvKind::kNumber:
      text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ',' || c == ' '; }), text.end());
      return text;
    case CsvKind::kText:
      break;
  }
  return Cp437ToUtf8(TrimRight(raw));
}

}  // namespace

void ReportRun::HeaderRow() {
  std::vector<std::string> names = {"row"};
  for (const CsvColumn& column : definition_.csv_columns) names.push_back(column.name);
  row_.clear();
  AppendCsvRecord(row_, names);
  output_.Write(row_);
}

void ReportRun::WriteRow(const std::vector<std::string>& cells) {
  row_.clear();
  AppendCsvField(row_, "detail");
  for (const std::string& cell : cells) {
    row_.push_back(',');
    AppendCsvField(row_, cell);
  }
  row_.append("\r\n");
  output_.Write(row_);
}

void ReportRun::RecordRow(const TableCursor& record) {
  std::vector<std::string> cells;
  for (const CsvColumn& column : definition_.csv_columns) cells.push_back(CsvCell(column, record.View(column.field)));
  WriteRow(cells);
}

void ReportRun::ValuesRow(const std::vector<std::string>& values) {
  std::vector<std::string> cells;
  for (std::size_t i = 0; i < definition_.csv_columns.size(); ++i)
    cells.push_back(CsvCell(definition_.csv_columns[i], i < values.size() ? values[i] : std::string()));
  WriteRow(cells);
}

bool ReportRun::PollClock() {
  // Without the keyboard, a request to end the program (Ctrl-C, SIGTERM)
  // halts the run.
  if (!keyboard_) {
    if (ShutdownRequested()) halted_ = true;
    return Active();
  }
  if (poll_interval_ms_ > 0) {
    // The clock is read every few records: a record costs far less than a
    // clock read, and a key still answers within the interval.
    polls_since_clock_ = 0;
    std::int64_t now = NowMs();
    if (last_poll_ms_ < 0) last_poll_ms_ = now;
    if (now - last_poll_ms_ < poll_interval_ms_) return true;
    last_poll_ms_ = now;
  }
  int row = 0, col = 0;
  int key = GetKeyOrClick(row, col);
  if (key == key::kEsc) {
    output_.Write(std::string(1, kFormFeed));
    halted_ = true;
  }
  return Active();
}

// ---- The selection form and the run ----------------------------------------

class ReportScreen {
 public:
  explicit ReportScreen(const ReportDefinition& definition) : def_(definition) {}
  void Run();

 private:
  // Steps of the run; each false when the report must end.
  bool Open();
  void ResetForm();
  void PaintLabel(int field, bool highlighted);
  bool FieldMoves();
  void LookUp();
  // True after a complete run (the form is cleared for the next one).
  bool Produce();
  void EndWithReadError();

  const ReportDefinition& def_;
  ReportForm form_;
  int normal_attr_ = 31;
  int highlight_attr_ = 159;
  int shown_field_ = 0;
};

void SetReportIndexes(const ReportDefinition& definition) {
  for (const FieldLookup& lookup : definition.lookups) SetIndex(lookup.table, 1);
  for (auto [table, index] : definition.index_orders) SetIndex(table, index);
}

void RunReport(const ReportDefinition& definition) {
  ReportScreen screen(definition);
  screen.Run();
}

void ReportScreen::EndWithReadError() {
  HideMouse();
  if (WindowLevel() > 0) CloseWindow();
  ShowMouse();
  PressAnyKey(kReadError);
  CloseAllTables();
  SetError(0);
}

bool ReportScreen::Open() {
  MousePresses(1);
  bool mono = IsMonochrome();
  highlight_attr_ = mono ? 240 : 159;
  normal_attr_ = mono ? 15 : 31;
  if (FormFieldCount(kFormLibraryName, def_.form) == 0) {
    PressAnyKey(MessageText(msg::kSupportFileError));
    return false;
  }
  OpenDataFiles();
  if (IsError()) {
    EndWithReadError();
    return false;
  }
  SetReportIndexes(def_);
  BrightBackgrounds();
  if (LoadForm(kFormLibraryName, def_.form, form_.form_) != 0 || form_.form_.fields.empty()) {
    CloseAllTables();
    SetError(0);
    PressAnyKey(MessageText(msg::kSupportFileError));
    return false;
  }
  if (mono) {
    ReplaceAttr(24, 1, 25, 80, 143, 240);
    ReplaceAttr(24, 1, 25, 80, 112, 0);
  }
  form_.shown_ = true;
  SetError(0);
  const std::string refusal = def_.prepare ? def_.prepare(form_) : std::string();
  if (!refusal.empty() && !IsError()) {
    PressAnyKey(refusal);
    CloseAllTables();
    SetError(0);
    return false;
  }
  if (IsError()) {
    EndWithReadError();
    return false;
  }
  return true;
}

void ReportScreen::PaintLabel(int field, bool highlighted) {
  for (const FieldLabel& label : def_.labels) {
    if (label.field == field)
      PaintAttr(label.row, label.first_col, label.row, label.last_col, highlighted ? highlight_attr_ : normal_attr_);
  }
}

// Clears the form and puts in the defaults; the editor shows it on its
// next step.
void ReportScreen::ResetForm() {
  form_.SetDefaults(def_);
  form_.state_ = EditState{};
  form_.state_.current_field = 1;
  form_.phase_ = edit_phase::kNew;
  if (shown_field_ != 0) PaintLabel(shown_field_, false);
  shown_field_ = 1;
  PaintLabel(1, true);
}

// After an editor step: repaints the labels when the field changed and
// runs the report's field-exit action. False after a data error there.
bool ReportScreen::FieldMoves() {
  int now = form_.state_.current_field;
  if (now == shown_field_) return true;
  int left = shown_field_;
  PaintLabel(left, false);
  PaintLabel(now, true);
  shown_field_ = now;
  if (def_.field_left) {
    SetError(0);
    def_.field_left(form_, left);
    if (IsError()) return false;
  }
  return true;
}

void ReportScreen::LookUp() {
  int field = form_.state_.current_field;
  auto it =
      std::find_if(def_.lookups.begin(), def_.lookups.end(), [&](const FieldLookup& l) { return l.field == field; });
  if (it == def_.lookups.end()) return;
  HideCursor();
  int key = LookupList(it->table, 1, 30, 20, 3, 48);
  if (key == key::kEnter && !IsError()) {
    std::string value = FieldText(it->table, 1);
    if (!IsError()) {
      form_.SetText(field, TrimRight(value));
      form_.phase_ = edit_phase::kNew;
      StuffKeys("\t");
    }
  }
  SetError(0);
  ShowCursor();
}

void ReportScreen::Run() {
  if (!Open()) return;
  ResetForm();
  ShowClock(true);
  for (;;) {
    EditForm(form_.form_.texts, form_.form_.fields, form_.state_, 0, form_.phase_);
    ShowClock();
    int key = form_.state_.key;
    if (ErrorCode() == err::kFieldCheck) {
      int field = form_.state_.previous_field;
      bool date = field >= 1 && field <= form_.FieldCount() &&
                  IsDateType(EffectiveType(form_.form_.fields[static_cast<std::size_t>(field)]));
      PressAnyKey(date ? kInvalidDate : kInvalidEntry);
      SetError(0);
    }
    if (!FieldMoves()) {
      EndWithReadError();
      return;
    }
    switch (key) {
      case key::kF10:
        if (Produce()) {
          ResetForm();
          ShowClock(true);
        }
        break;
      case key::kF8:
        LookUp();
        break;
      case key::kAltH:
        ShowHelp(kHelpFile, def_.help_page);
        SetError(0);
        break;
      case key::kEsc:
        CloseAllTables();
        SetError(0);
        return;
      default:
        break;
    }
  }
}

bool ReportScreen::Produce() {
  HideMouse();
  HideCursor();
  SetError(0);
  // Checks that refuse the run before anything is opened.
  std::string refusal = def_.check ? def_.check(form_) : std::string();
  if (refusal.empty() && IsError()) refusal = std::string(kReadError);
  std::string destination = def_.destination_field > 0 ? form_.Trimmed(def_.destination_field) : "SCREEN";
  bool printer = false;
  if (refusal.empty()) {
    if (destination == "PRINTER") {
      destination = ReportDevice();
      if (ErrorCode() == err::kGeneral)
        SetError(0);
      else
        printer = true;
    } else if (destination != "SCREEN") {
      refusal = OutputNameRefusal(destination);
    }
  }
  if (!refusal.empty()) {
    SetError(0);
    PressAnyKey(refusal);
    ShowCursor();
    ShowMouse();
    return false;
  }

  WindowBox(0, 1, 10, 20, 12, 60, 112, 112);
  bool window_open = true;
  auto close_window = [&] {
    if (window_open) CloseWindow();
    window_open = false;
  };
  PrintAt(MessageText(msg::kWorking), 11, 27, 112);
  FlushScreen();
  SetError(0);

  ReportOutput output;
  output.Open(destination, printer);
  ReportEnd end = ProduceReport(def_, form_, output, {.printer = printer, .keyboard = true});
  output.Close();
  if (end.kind == ReportEnd::Kind::kComplete && output.Error() != 0)
    end = {ReportEnd::Kind::kWriteError, output.Error()};
  switch (end.kind) {
    case ReportEnd::Kind::kOffLine:
      close_window();
      PressAnyKey(MessageText(msg::kPrinterOffLine));
      break;
    case ReportEnd::Kind::kOpenError:
      close_window();
      PressAnyKey(ErrorOccurred(end.code));
      break;
    case ReportEnd::Kind::kWriteError:
      close_window();
      PressAnyKey(kCreateError);
      break;
    case ReportEnd::Kind::kHalted:
      break;
    case ReportEnd::Kind::kComplete:
      SuccessTone();
      break;
  }
  const int code = end.code;
  const bool complete = end.kind == ReportEnd::Kind::kComplete;

  // Close-down: SCREEN is shown; an unfinished file and SCREEN are deleted.
  close_window();
  SetError(code);
  PaintLabel(shown_field_, false);
  form_.state_.current_field = 1;
  form_.state_.previous_field = 0;
  shown_field_ = 1;
  PaintLabel(1, true);
  if (destination == "SCREEN" && code == 0) ViewReport();
  if (!printer && output.Created() && (destination == "SCREEN" || code != 0)) {
    int keep = ErrorCode();
    DeleteFile(destination);
    SetError(keep);
  }
  SetError(0);
  ShowCursor();
  ShowMouse();
  return complete;
}

}  // namespace kelvo
