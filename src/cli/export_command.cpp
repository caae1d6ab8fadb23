/*
 * Runs "kelvo export". RunExportCommand parses the command line, resolves the table, opens the
 * data directory through DataSession and the destination through CommandOutput, and hands
 * ExportTable's result to Finish for the exit status. ExportTable reads the field layout once,
 * slices each record by offset and width, converts each field by its dBASE type, and skips deleted
 * records. CSV text is buffered and written in chunks of about 64 KiB; a pending halt is checked
 * at each chunk.
 */
#include "cli/export_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cli/arguments.h"
#include "cli/command_output.h"
#include "cli/data_session.h"
#include "core/cp437.h"
#include "core/csv_text.h"
#include "core/file_services.h"
#include "core/text.h"
#include "data_screens/report/output_name.h"
#include "datastore/catalogue.h"
#include "datastore/db/dbase.h"
#include "platform/signals.h"

namespace kelvo::cli {
namespace {

constexpr std::string_view kCommand = "export";

// The tables by name; a table may also be named by its file ("KVINVENT" or
// "KVINVENT.DBF", any case). A new table is one more entry.
struct TableName {
  std::string_view name;
  int table;
};
// The same list drives FindTable and the table listing in ExportUsage, so an added entry appears
// in both.
constexpr TableName kTableNames[] = {
    {"refrigerants", kRefrigerants},
    {"acquisitions", kAcquisitions},
    {"disposals", kDisposals},
    {"job-usage", kJobUsage},
    {"customers", kCustomers},
    {"vendors", kVendors},
    {"technicians", kTechnicians},
    {"physical-inventories", kPhysicalInventories},
    {"configuration", kConfiguration},
    {"equipment", kRecoveryEquipment},
    {"printers", kPrinters},
    {"archived-acquisitions", kArchivedAcquisitions},
    {"archived-disposals", kArchivedDisposals},
    {"archived-job-usage", kArchivedJobUsage},
    {"archived-inventories", kArchivedInventories},
    {"refrigerant-properties", kRefrigerantProperties},
    {"appliances", kAppliances},
    {"charge-revisions", kChargeRevisions},
    {"service-events", kServiceEvents},
    {"certificates", kCertificates},
};

// Names match exactly and case-sensitively; failing that, the text is treated as a file name. 0
// means no match.
int FindTable(std::string_view given) {
  for (const TableName& t : kTableNames)
    if (t.name == given) return t.table;
  std::string file = UpperCase(given);
  // "kvinvent" becomes "KVINVENT.DBF" and "x.dbf" becomes "X.DBF"; anything shorter than four
  // characters always gets the suffix.
  if (file.size() < 4 || file.substr(file.size() - 4) != ".DBF") file += ".DBF";
  for (const TableName& t : kTableNames)
    if (UpperCase(TableFileName(t.table)) == file) return t.table;
  return 0;
}

struct Column {
  std::string name, type;
  int offset = 0, width = 0;
};

// A field's stored text as a CSV value.
std::string CsvValue(const Column& column, std::string_view raw) {
  // Character fields lose only trailing spaces, so leading blanks survive; the other types are
  // trimmed on both sides.
  if (column.type == "C") return Cp437ToUtf8(TrimRight(raw));
  std::string text = TrimRight(TrimLeft(raw));
  if (column.type == "D") {
    // "20210401" becomes "2021-04-01"; a blank or malformed date passes through unchanged.
    if (text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2);
    return Cp437ToUtf8(text);
  }
  if (column.type == "L" && text == "?") return {};
  return Cp437ToUtf8(text);
}

// Writes the whole text to the handle; false on a failure (errno kept).
bool WriteAll(int handle, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(handle, text.data(), text.size());
    if (n < 0) {
      // A write interrupted by a signal is retried; a partial write advances by the n bytes
      // written.
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The table's records as CSV on the handle; an empty text, or what failed.
std::string ExportTable(int table, int handle) {
  // Handle 0 means the table is not open in the session. It is then opened read-only here and
  // Closer closes it on every return path. A table that is already open is read through its handle
  // and left open.
  int db = TableAt(table).handle;
  const bool own = db == 0;
  const std::string& file = TableFileName(table);
  if (own) {
    if (!FileExists(file)) return file + " is not in this data directory (nothing has been stored in it yet)";
    if (int rc = DbOpen(db, file, kDbReadOnly); rc != 0)
      return "Error " + std::to_string(rc) + " occurred reading " + file;
  }
  struct Closer {
    bool own;
    int db;
    ~Closer() {
      if (own) DbClose(db);
    }
  } closer{own, db};
  auto failed = [&file](int rc) { return "Error " + std::to_string(rc) + " occurred reading " + file; };

  int count = 0;
  if (int rc = DbFieldCount(db, count); rc != 0) return failed(rc);
  std::vector<Column> columns(static_cast<std::size_t>(count));
  std::vector<std::string> header;
  // Field numbers are 1-based, while columns is indexed from 0.
  for (int i = 1; i <= count; ++i) {
    Column& c = columns[static_cast<std::size_t>(i - 1)];
    int decimals = 0;
    if (int rc = DbFieldInfo(db, i, c.name, c.type, c.width, decimals); rc != 0) return failed(rc);
    if (int rc = DbFieldPlace(db, i, c.offset, c.width); rc != 0) return failed(rc);
    header.push_back(TrimRight(c.name));
  }
  std::string out;
  AppendCsvRecord(out, header);
  double records = 0;
  if (int rc = DbRecordCount(db, records); rc != 0) return failed(rc);
  std::string record;
  std::vector<std::string> row(columns.size());
  for (double number = 1; number <= records; ++number) {
    if (int rc = DbReadRecord(db, number, record); rc != 0) return failed(rc);
    // The first byte of a record is its deletion flag.
    if (!record.empty() && record[0] == '*') continue;  // deleted
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const Column& c = columns[i];
      // Clamping the offset keeps substr from throwing on a record shorter than the layout; such a
      // field becomes empty.
      const std::string_view raw = std::string_view(record).substr(
          std::min<std::size_t>(record.size(), std::size_t(c.offset)), std::size_t(c.width));
      row[i] = CsvValue(c, raw);
    }
    AppendCsvRecord(out, row);
    // Flushing at 65536 bytes bounds the memory used. Because a halt is seen only here, it returns
    // "halted" and Finish removes the partial file.
    if (out.size() >= (1u << 16)) {
      if (ShutdownRequested()) return "halted";
      if (!WriteAll(handle, out)) return std::strerror(errno);
      out.clear();
    }
  }
  // Writes the last partial chunk; with nothing left this returns true at once.
  if (!WriteAll(handle, out)) return std::strerror(errno);
  return {};
}

}  // namespace

std::string ExportUsage() {
  InitCatalogue();
  std::string text =
      "Usage: kelvo export TABLE [-o FILE] [DATA-DIRECTORY]\n"
      "Writes a table of DATA-DIRECTORY (without it, the current directory) as CSV\n"
      "(RFC 4180, UTF-8): the dBASE field names as header, one row per record\n"
      "(deleted records left out), dates as YYYY-MM-DD, numbers as stored.\n"
      "\n"
      "  -o, --output FILE   write to FILE instead of standard output\n"
      "  -h, --help          show this text\n"
      "\n"
      "Tables (by name or by file):\n";
  for (const TableName& t : kTableNames) {
    std::string line = "  " + std::string(t.name);
    // Padding to 26 columns lines the file names up under each other.
    line.resize(26, ' ');
    text += line + TableFileName(t.table) + "\n";
  }
  text += "\nExit status: 0 written, 1 refused or failed, 2 wrong command line.\n";
  return text;
}

int RunExportCommand(const std::vector<std::string>& args) {
  // "-o" and "--output" are two separate entries, so each is stored under its own spelling.
  const Arguments parsed = ParseArguments(args, {{"-o", true}, {"--output", true}});
  if (parsed.help) {
    std::fputs(ExportUsage().c_str(), stdout);
    return kStatusOk;
  }
  auto usage_error = [](const std::string& why) {
    Complain(kCommand, why);
    std::fputs("Try \"kelvo export --help\".\n", stderr);
    return kStatusUsage;
  };
  if (!parsed.error.empty()) return usage_error(parsed.error);
  if (parsed.operands.empty()) return usage_error("which table? (a TABLE is needed)");
  // Operands are TABLE and then an optional directory; a third one is refused.
  if (parsed.operands.size() > 2)
    return usage_error("more than one data directory given (\"" + parsed.operands[1] + "\" and \"" +
                       parsed.operands[2] + "\")");
  // FindTable compares against TableFileName, so the catalogue is set up first.
  InitCatalogue();
  const int table = FindTable(parsed.operands[0]);
  if (table == 0) return usage_error("no table is named \"" + parsed.operands[0] + "\"");
  std::string output_path;
  // Every option here names the output, so the last one wins; "-" means standard output.
  for (const auto& [name, value] : parsed.options) output_path = value == "-" ? std::string() : value;
  if (!output_path.empty()) {
    std::error_code ec;
    // This is made absolute before DataSession changes directory, so a relative -o path stays
    // relative to where the command was started.
    output_path = std::filesystem::absolute(output_path, ec).string();
  }

  DataSession session;
  if (int status = session.Open(kCommand, parsed.operands.size() > 1 ? parsed.operands[1] : std::string());
      status != kStatusOk)
    return status;
  CommandOutput output(kCommand);
  if (int status = output.Open(output_path); status != kStatusOk) return status;
  // An empty text from ExportTable means success; any other text is the failure Finish reports.
  return output.Finish(ExportTable(table, output.handle()));
}

}  // namespace kelvo::cli
