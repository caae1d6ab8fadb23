/*
 * Runs the archive and restore screens on one date-range form, loaded from the form library and
 * cleared before editing. The edit loop runs until Esc. F10 turns both dates into record dates,
 * with blanks meaning no limit, and refuses a reversed range. It then hands the range to
 * ArchiveRecords or RestoreRecords under a notice. Afterwards it reports the failure that stopped
 * the run, any records kept in the archive, or the success tones.
 */
#include "data_screens/utilities/archive_screens.h"

#include <optional>
#include <string>
#include <string_view>

#include "core/calendar.h"
#include "core/error_cell.h"
#include "datastore/archive_move.h"
#include "datastore/catalogue.h"
#include "formdata/date_text.h"
#include "formdata/field_types.h"
#include "formdata/form_library.h"
#include "formdata/stored_values.h"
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
constexpr std::string_view kReversedDates = "From Date is after To Date - please try again!";
constexpr int kFirstDateField = 1;
constexpr int kLastDateField = 2;

// restore chooses RestoreRecords and the restore wording in the failure messages.
struct MoveScreen {
  std::string_view form;
  std::string_view notice;
  bool restore;
};
constexpr MoveScreen kArchiveScreen = {"UTILITY1", "Archiving data, please wait...", false};
constexpr MoveScreen kRestoreScreen = {"UTILITY2", "Restoring data, please wait...", true};

// The record date (YYYYMMDD) of a date field, or no_limit when it is blank.
std::string RangeDate(Form& form, int field, std::string_view no_limit) {
  const FieldDescriptor& descriptor = form.fields[static_cast<std::size_t>(field)];
  std::optional<double> day = StoredNumber(FormBuffer(form.texts), descriptor, EffectiveType(descriptor));
  if (!day) return std::string(no_limit);
  return DateToRecord(DayToText(static_cast<int>(*day)));
}

// The message for the table whose failure stopped the run.
std::string FailureMessage(const MoveScreen& screen, const TableMoveResult& table) {
  const int data = table.pair.data_table;
  const int archive = table.pair.archive_table;
  switch (table.end) {
    case MoveEnd::kOpenData:
      return "Error opening data file " + std::to_string(data);
    case MoveEnd::kOpenArchive:
      // On archive the archive table is named by its data table's number; on restore by its own
      // number.
      return "Error opening archive file " + std::to_string(screen.restore ? archive : data);
    default:
      return screen.restore ? "Error retrieving from file " + std::to_string(archive)
                            : "Error occurred while archiving file " + std::to_string(data);
  }
}

// F10: moves the records of the range with the notice up, then reports.
void RunMove(const MoveScreen& screen, const std::string& first, const std::string& last) {
  HideMouse();
  HideCursor();
  OpenNotice(screen.notice);
  MoveRunResult run = screen.restore ? RestoreRecords(first, last) : ArchiveRecords(first, last);
  CloseAllTables();
  CloseNotice();
  ShowMouse();
  if (run.stopped) {
    // RunMoves stops right after recording the failing table, so the last entry is the one that
    // failed.
    const TableMoveResult& failed = run.tables.back();
    PressAnyKey(FailureMessage(screen, failed));
    SetError(failed.code);
  } else {
    SetError(0);
  }
  // Kept records are reported even when the run stopped.
  if (run.kept() > 0) {
    // Archived records whose key a different live record now holds stay
    // in the archive rather than being lost.
    PressAnyKey(std::to_string(run.kept()) + (run.kept() == 1 ? " record" : " records") +
                " left in archive: key already in use");
  }
  if (!run.stopped) {
    SuccessTone();
    SuccessTone();
  }
}

void RunMoveScreen(const MoveScreen& screen) {
  // A form that is missing from the library is refused before the screen is touched.
  if (FormFieldCount(kFormLibraryName, screen.form) == 0) {
    PressAnyKey(MessageText(msg::kSupportFileError));
    return;
  }
  BrightBackgrounds();
  Form form;
  // The form needs at least the two date fields, 1 and 2.
  if (LoadForm(kFormLibraryName, screen.form, form) != 0 || form.FieldCount() < kLastDateField) {
    SetError(0);
    PressAnyKey(MessageText(msg::kSupportFileError));
    return;
  }
  if (IsMonochrome()) {
    ReplaceAttr(24, 1, 25, 80, 143, 240);
    ReplaceAttr(24, 1, 25, 80, 112, 0);
  }
  // Every shown text and the form buffer are cleared, so both dates start blank, which means no
  // limit.
  for (std::size_t i = 1; i < form.texts.size(); ++i) form.texts[i][kShownText].clear();
  FormBuffer(form.texts).clear();
  ShowClock(true);

  EditState state;
  state.current_field = kFirstDateField;
  int phase = edit_phase::kNew;
  for (;;) {
    EditForm(form.texts, form.fields, state, 0, phase);
    ShowClock();
    if (ErrorCode() == err::kFieldCheck) {
      // The editor keeps the cursor on the field that failed its check.
      if (state.current_field == kFirstDateField || state.current_field == kLastDateField) PressAnyKey(kInvalidDate);
      SetError(0);
      continue;
    }
    if (state.key == key::kAltH) {
      ShowHelp(kHelpFile, help_page::kFileUtilities);
    } else if (state.key == key::kF10) {
      std::string first = RangeDate(form, kFirstDateField, kNoFirstDate);
      std::string last = RangeDate(form, kLastDateField, kNoLastDate);
      // Record dates are fixed-width digit strings, so text order is date order.
      if (first > last) {
        PressAnyKey(kReversedDates);
        state.current_field = kFirstDateField;
        state.previous_field = 0;
        continue;
      }
      RunMove(screen, first, last);
      // The stuffed Esc is read by the next EditForm call, which ends the loop.
      StuffKeys("\x1b");  // the form ends and the menu comes back
    } else if (state.key == key::kEsc) {
      break;
    }
  }
  // Tables opened during a run are closed on every way out through Esc.
  HideCursor();
  CloseAllTables();
}

}  // namespace

void ArchiveData() { RunMoveScreen(kArchiveScreen); }

void RestoreData() { RunMoveScreen(kRestoreScreen); }

}  // namespace kelvo
