// Report settings: the company name, the printer port, width and page
// length of the configuration record, and the two printer control strings
// of the selected printer definition. Loaded at start-up and again after
// Program Settings; every report reads them from here.
#pragma once

#include <string>
#include <string_view>

namespace kelvo {

struct ReportSettings {
  std::string company = std::string(40, ' ');           // 40 characters, blank padded
  char printer_port = '0';                              // '0' no printer, '1'..'9' LPTn, NUL after a failed load
  int printer_width = 80;                               // 80 or 132 printable columns
  int page_length = 66;                                 // lines per sheet
  std::string normal_string = std::string(8, '\0');     // always 8 bytes
  std::string condensed_string = std::string(8, '\0');  // always 8 bytes
};

// The settings as last loaded (defaults before the first load).
ReportSettings& CurrentReportSettings();

// Reads the settings from the configuration and printer tables, which it
// opens and closes itself. On any error the tables are closed and the
// printer port becomes a NUL character, so that a later printer report
// fails to open its device and says so; the error stays in the error cell.
void LoadReportSettings();

// "LPT" and the port digit; "SCREEN" with error 200 when no printer port is
// configured (port "0").
std::string ReportDevice();

// Lines of a page that reports fill: the page length minus 9. A page length
// below 6 first becomes 66 (and is kept as the new page length).
int LinesPerPage();

// The 8-byte control strings; the condensed one is empty when the printer
// itself is 132 columns wide (nothing to switch).
std::string NormalPrintString();
std::string CondensedPrintString();
void SendNormalString(int handle);
void SendCondensedString(int handle);

// The four-line page header: a rule, the company and today's date, the
// title and the page number, a rule; each line ends with CR LF.
std::string PageHeaderText(int width, std::string_view title, int page);
// The same header in two parts, before and after its page number (a long
// report builds them once), and the number as the header writes it.
struct PageHeaderParts {
  std::string before_number, after_number;
};
PageHeaderParts PageHeaderAroundNumber(int width, std::string_view title);
std::string PageNumberText(int page);
void WritePageHeader80(int handle, std::string_view title, int page);
void WritePageHeader132(int handle, std::string_view title, int page);

}  // namespace kelvo
