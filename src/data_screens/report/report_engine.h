// The report engine: the one run every report follows. A report is a
// ReportDefinition (its selection form, label positions, F8 lists, checks,
// data loop and layout); RunReport shows the form, and on F10 opens the
// working window and the output (printer, the viewer's file "SCREEN" or a
// file), writes page headers and column headings, pages, halts on Esc,
// writes the closing line and tells the user about every failure.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data_screens/report/report_output.h"
#include "data_screens/report/report_settings.h"
#include "formdata/field_descriptor.h"
#include "forms/edit_state.h"

namespace kelvo {

// A label painted brighter while the cursor is in its field.
struct FieldLabel {
  int field, row, first_col, last_col;
};
// F8 in the field lists field 1 of the table and copies the choice in.
struct FieldLookup {
  int field, table;
};

enum class PrintString { kByWidth, kNormal, kCondensed };

// A column of a report's CSV rows: its lower-case name and how its values
// are shown (text in UTF-8 without trailing blanks, a date YYYYMMDD or
// MM-DD-YYYY as YYYY-MM-DD, a number without blanks or thousands commas);
// for rows made from a record, the field the value comes from.
enum class CsvKind { kText, kDate, kNumber };
struct CsvColumn {
  std::string name;
  int field = 0;
  CsvKind kind = CsvKind::kText;
};

class TableCursor;

class ReportForm;
class ReportRun;

struct ReportDefinition {
  std::string form;  // form and screen name, e.g. "REPORT1"
  int width = 80;    // 80 or 132 columns
  std::string title;
  // A title made from the selection (overrides `title` when set).
  std::function<std::string(const ReportForm&)> title_of;
  std::vector<FieldLabel> labels;
  std::vector<FieldLookup> lookups;
  // Default texts besides the output destination's "PRINTER".
  std::vector<std::pair<int, std::string>> defaults;
  int destination_field = 0;
  // Table and index pairs made current before the form is shown.
  std::vector<std::pair<int, int>> index_orders;
  // The column heading record; empty when the report has no headings.
  std::string headings;
  // Labels: no page header, headings, paging or closing line.
  bool paged = true;
  PrintString print_string = PrintString::kByWidth;
  // A page holds LinesPerPage() minus this many counted lines.
  int page_limit_reduction = 0;
  int help_page = 5;
  // The CSV form's columns, after the "row" column that marks each row;
  // the body gives the rows with ReportRun::Row, one per detail line.
  std::vector<CsvColumn> csv_columns;

  // Preparation after the form is loaded; a non-empty text leaves the
  // report with that message (a data error left in the error cell gives
  // "Error reading data files").
  std::function<std::string(ReportForm&)> prepare;
  // The cursor left a field; a data error left in the error cell ends the
  // report with "Error reading data files".
  std::function<void(ReportForm&, int field)> field_left;
  // Checks before the run; a non-empty text refuses it with that message.
  std::function<std::string(ReportForm&)> check;
  // The data loop: writes the lines through the run. A data error left in
  // the error cell ends the report with "Error creating report".
  std::function<void(ReportForm&, ReportRun&)> body;
};

// The selection form as reports see it: the values the form asks, on the
// screen or filled in from elsewhere (the command line).
class ReportForm {
 public:
  // Loads the form's fields from the form library without showing it;
  // false when the support files do not hold it.
  bool Load(std::string_view form_name);
  // Every field cleared, then the output destination's "PRINTER" and the
  // report's defaults.
  void SetDefaults(const ReportDefinition& definition);
  int FieldCount() const;
  bool IsDate(int i) const;
  // Puts a text into a field as typed and checks it as the form does:
  // a check:: code (nothing is stored when it fails).
  int Put(int i, std::string_view text);
  // The widest text the field takes.
  int Width(int i) const;
  // The field's text at its full display width.
  std::string Text(int i) const;
  std::string Trimmed(int i) const;
  bool Blank(int i) const;
  // The first two characters blank: an empty date.
  bool StartsBlank(int i) const;
  bool Yes(int i) const;
  // A date field as YYYYMMDD, or `if_blank` when it is empty.
  std::string RecordDate(int i, std::string_view if_blank) const;
  // Puts a text into a field (checked, stored and shown).
  void SetText(int i, std::string_view text);
  int CurrentField() const { return state_.current_field; }

 private:
  friend class ReportScreen;
  Form form_;
  bool shown_ = false;  // on the screen: SetText shows what it puts
  EditState state_;
  int phase_ = 1;
};

// One run of a report: lines, items, pages and the keyboard.
class ReportRun {
 public:
  // Without the keyboard (a run from the command line) a request to end
  // the program (a signal) halts it instead of Esc.
  ReportRun(const ReportDefinition& definition, ReportOutput& output, std::string title, bool printer,
            bool keyboard = true);

  // Writes a line (CR LF added) and `empty_after` empty lines, counts them
  // and starts a new page when the page is full (a line and the empty
  // lines after it stay together).
  void Line(std::string_view text, int empty_after = 0);
  // Writes text as it is, uncounted (labels, form feeds).
  void Raw(std::string_view text);
  // A CSV detail row: from the record under the cursor by the report's
  // CSV columns, or from values given in the columns' order. Nothing in a
  // text run; in a CSV run (rows only) lines, pages and labels write
  // nothing and these rows are the output.
  void Row(const TableCursor& record) {
    if (rows_only_) RecordRow(record);
  }
  void Row(const std::vector<std::string>& values) {
    if (rows_only_) ValuesRow(values);
  }
  void SetRowsOnly() { rows_only_ = true; }
  bool RowsOnly() const { return rows_only_; }
  // The CSV header row: "row" and the report's column names.
  void HeaderRow();
  void CountItem() { ++items_; }
  // Polls the keyboard; Esc halts the report. False once the report must
  // stop (halted, or the output failed).
  bool Poll() {
    if (!Active()) return false;
    // Most records only count towards the next look at the clock.
    if (poll_interval_ms_ > 0 && ++polls_since_clock_ < kRecordsPerClockRead) return true;
    return PollClock();
  }
  bool Active() const { return !halted_ && output_.Error() == 0; }
  bool Halted() const { return halted_; }
  int Items() const { return items_; }
  int LineCounter() const { return line_counter_; }
  int PageLimit() const { return page_limit_; }
  int Page() const { return page_; }
  bool Printer() const { return printer_; }
  // Form feed, next page number, page header and column headings.
  void NewPage();
  // The header of the current page, the headings and the line counter.
  void StartPage();
  // The column headings (when the report has them) and the line counter.
  void WriteHeadings();

 private:
  const ReportDefinition& definition_;
  ReportOutput& output_;
  std::string title_;
  bool printer_;
  bool keyboard_;
  bool halted_ = false;
  bool rows_only_ = false;
  std::string row_;
  void RecordRow(const TableCursor& record);
  void ValuesRow(const std::vector<std::string>& values);
  void WriteRow(const std::vector<std::string>& cells);
  int page_ = 1;
  int line_counter_ = 0;
  int items_ = 0;
  std::int64_t last_poll_ms_ = -1;
  int header_day_ = -1;
  PageHeaderParts header_;
  // Lines on a page and the rule under the headings, fixed for the run.
  int page_limit_ = 0;
  std::string rule_;
  // The clock and, once the interval has passed, the keyboard.
  bool PollClock();

  static constexpr int kRecordsPerClockRead = 32;
  int polls_since_clock_ = kRecordsPerClockRead;
  int poll_interval_ms_;
};

// Makes current the index orders the report reads in (its F8 lists' and its
// own), on the open tables.
void SetReportIndexes(const ReportDefinition& definition);

// Runs the report's selection form until the user leaves it with Esc.
void RunReport(const ReportDefinition& definition);

// How often a running report looks at the keyboard, in milliseconds of
// real time from the start of the run (0: between every two records).
void SetReportPollInterval(int ms);

}  // namespace kelvo
