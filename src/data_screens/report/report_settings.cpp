/*
 * Loads the report settings from the configuration record and the printer definition it names into
 * one module-wide copy, and serves them to reports: the output device, the usable lines per page,
 * the two 8-byte control strings and the page header text. LoadReportSettings reads into a copy of
 * the current settings and keeps it only when the whole read succeeds. A failed load keeps the old
 * values except the port, which becomes NUL.
 */
#include "data_screens/report/report_settings.h"

#include "core/calendar.h"
#include "core/error_cell.h"
#include "core/file_services.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/record_ops.h"
#include "screen/sound_time.h"

namespace kelvo {
namespace {

// Configuration fields.
constexpr int kCompanyField = 1;
constexpr int kPrinterNameField = 7;
constexpr int kPortField = 8;
constexpr int kWidthField = 9;
constexpr int kPageLengthField = 10;
// Printer definition fields: the name, then 8 codes of each string.
constexpr int kPrinterName = 1;
// Normal codes sit in fields 2..9 and condensed codes in 10..17, each read by ControlString as
// eight consecutive fields.
constexpr int kFirstNormalCode = 2;
constexpr int kFirstCondensedCode = 10;

constexpr int kDefaultPageLength = 66;

ReportSettings g_settings;

// Eight characters from the decimal codes in fields first..first+7 of the
// printer definition the table stands on.
std::string ControlString(int first) {
  std::string codes;
  for (int field = first; field < first + 8; ++field) {
    std::string text = FieldText(kPrinters, field);
    if (IsError()) return {};
    // Each field is left-trimmed and parsed, and only its low byte is kept: 300 becomes 300 & 0xFF
    // = 44. An error on any field gives an empty string, not a partial one.
    codes.push_back(static_cast<char>(ParseInteger(TrimLeft(text)) & 0xFF));
  }
  return codes;
}

// Reads everything; false at the first error (left in the error cell).
bool ReadSettings(ReportSettings& s) {
  if (OpenTable(kConfiguration) != 0) return false;
  GoTop(kConfiguration);
  if (IsError()) return false;
  std::string company = FieldText(kConfiguration, kCompanyField);
  std::string printer = FieldText(kConfiguration, kPrinterNameField);
  std::string port = TrimLeft(FieldText(kConfiguration, kPortField));
  std::string width = FieldText(kConfiguration, kWidthField);
  std::string length = FieldText(kConfiguration, kPageLengthField);
  if (IsError()) return false;
  s.company = PadRight(company, 40);
  s.printer_port = port.empty() ? ' ' : port[0];
  s.printer_width = ParseInteger(TrimLeft(width));
  s.page_length = ParseInteger(TrimLeft(length));

  if (OpenTable(kPrinters) != 0) return false;
  SetIndex(kPrinters, 1);
  // The probe carries the configured name in the indexed field. SeekRecord lands on that key or
  // the next one, and kIndexEnd (no key at or after it) is turned into the no-definition case
  // instead of an error.
  std::string probe = RecordWithField(kPrinters, kPrinterName, printer);
  if (IsError()) return false;
  SeekRecord(kPrinters, probe);
  bool none = ErrorCode() == err::kIndexEnd;
  if (none) SetError(0);
  if (IsError()) return false;
  // No definitions, or the nearest one is not the selected printer:
  // another printer's codes could make this one print garbage, so none
  // are sent.
  std::string found = none ? std::string() : FieldText(kPrinters, kPrinterName);
  if (IsError()) return false;
  if (none || UpperCase(TrimRight(found)) != UpperCase(TrimRight(printer))) {
    s.normal_string = std::string(8, '\0');
    s.condensed_string = std::string(8, '\0');
    return true;
  }
  s.normal_string = ControlString(kFirstNormalCode);
  if (IsError()) return false;
  // A 132-column printer needs no condensed string, so those fields are not read and the copy
  // keeps the previous condensed string.
  if (s.printer_width != 132) {
    s.condensed_string = ControlString(kFirstCondensedCode);
    if (IsError()) return false;
  }
  return true;
}

std::string Rule(int width) { return std::string(static_cast<std::size_t>(width), '-') + "\r\n"; }

void WriteText(int handle, std::string_view text) {
  // Skipping empty text means a 132-column printer gets no write at all for its empty condensed
  // string.
  if (!text.empty()) WriteHandle(handle, text);
}

}  // namespace

ReportSettings& CurrentReportSettings() { return g_settings; }

void LoadReportSettings() {
  // Because this works on a copy, a read that stops half way leaves g_settings untouched.
  ReportSettings loaded = g_settings;
  bool ok = ReadSettings(loaded);
  // The code is taken as ReadSettings left it, before the tables are closed.
  int code = ErrorCode();
  CloseAllTables();
  if (ok && code == 0) {
    g_settings = loaded;
    SetError(0);
    return;
  }
  g_settings.printer_port = '\0';
  SetError(code != 0 ? code : err::kGeneral);
}

std::string ReportDevice() {
  if (g_settings.printer_port == '0') {
    SetError(err::kGeneral);
    return "SCREEN";
  }
  return std::string("LPT") + g_settings.printer_port;
}

int LinesPerPage() {
  // A page length of 66 gives 57 lines. A stored 4 is first replaced by 66 in g_settings, so it
  // also gives 57.
  if (g_settings.page_length < 6) g_settings.page_length = kDefaultPageLength;
  return g_settings.page_length - 9;
}

std::string NormalPrintString() { return PadRight(g_settings.normal_string, 8); }

std::string CondensedPrintString() {
  if (g_settings.printer_width == 132) return {};
  return PadRight(g_settings.condensed_string, 8);
}

void SendNormalString(int handle) { WriteText(handle, NormalPrintString()); }

void SendCondensedString(int handle) { WriteText(handle, CondensedPrintString()); }

PageHeaderParts PageHeaderAroundNumber(int width, std::string_view title) {
  // Company and title are padded to width-10 so that the date, and on the title line "Page " plus
  // the 5-character number, close the line: at width 80, 70 + 5 + 5 = 80.
  std::size_t left = static_cast<std::size_t>(width - 10);
  PageHeaderParts parts;
  parts.before_number = Rule(width);
  parts.before_number += PadRight(g_settings.company, left) + DayToText(Today()) + "\r\n";
  parts.before_number += PadRight(title, left) + "Page ";
  parts.after_number = "\r\n" + Rule(width);
  return parts;
}

std::string PageNumberText(int page) {
  std::string number = std::to_string(page);
  // The number is right-aligned in 5: page 42 gives "   42". Numbers of six or more digits are
  // kept whole.
  if (number.size() < 5) number.insert(0, 5 - number.size(), ' ');
  return number;
}

std::string PageHeaderText(int width, std::string_view title, int page) {
  PageHeaderParts parts = PageHeaderAroundNumber(width, title);
  return parts.before_number + PageNumberText(page) + parts.after_number;
}

void WritePageHeader80(int handle, std::string_view title, int page) {
  WriteHandle(handle, PageHeaderText(80, title, page));
}

void WritePageHeader132(int handle, std::string_view title, int page) {
  WriteHandle(handle, PageHeaderText(132, title, page));
}

}  // namespace kelvo
