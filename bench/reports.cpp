// Speed of the reports over 10^6 transactions: each report written to a
// file (best of three) through the whole report run (selection form, F10,
// the data loop, the closing line), beside the floor: `cat` of the tables it
// touches (every byte read in large blocks) plus writing its output in
// large blocks (target within 2 times); and the viewer's End on a report of
// 10^6 lines.
//
//   bench_reports [transaction count] [directory]
//
// The data: 20 refrigerant types, a quarter of the transactions each as
// acquisitions, disposals, job usage and physical inventories, spread over
// thirty years. Files go to a fresh directory under the given one (default
// the temporary directory) and are removed afterwards.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/text.h"
#include "data_screens/report/report_engine.h"
#include "data_screens/report/report_settings.h"
#include "data_screens/report/report_viewer.h"
#include "datastore/catalogue.h"
#include "datastore/db/dbase.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "datastore/reindex.h"
#include "formdata/support_files.h"
#include "platform/headless_console.h"
#include "reports/stock_reports.h"
#include "reports/transaction_reports.h"
#include "screen/input.h"
#include "screen/toolbox_state.h"

using namespace kelvo;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTypes = 20;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::string Type(long i) {
  char text[8];
  std::snprintf(text, sizeof text, "R-%02ld", i % kTypes);
  return text;
}

// Consecutive days from 01-01-1990 for the i-th record of a type.
std::string Date(long day) {
  std::string text = DayToText(static_cast<int>(3653 + day));  // MM-DD-YYYY
  return text.substr(6, 4) + text.substr(0, 2) + text.substr(3, 2);
}

void Fill(int table, long count, const std::function<void(std::string&, long)>& fill) {
  std::string blank = BlankRecord(table);
  for (long i = 0; i < count; ++i) {
    std::string r = blank;
    fill(r, i);
    double number = 0;
    if (DbWriteRecord(TableHandle(table), number, r) != 0) {
      std::fprintf(stderr, "write failed\n");
      std::exit(1);
    }
  }
}

void Put(int table, std::string& r, int field, const std::string& value) { SetRecordField(table, r, field, value); }

// The floor: what `cat` of the tables does, reading every byte of their
// files in large blocks, plus writing the report's bytes to a file in
// large blocks.
double CatFloor(const std::vector<int>& tables, std::size_t output_bytes) {
  std::vector<char> block(std::size_t(1) << 20);
  auto start = Clock::now();
  std::size_t bytes = 0;
  for (int table : tables) {
    int fd = ::open(TableFileName(table).c_str(), O_RDONLY);
    if (fd < 0) continue;
    for (ssize_t n; (n = ::read(fd, block.data(), block.size())) > 0;) bytes += std::size_t(n);
    ::close(fd);
  }
  int out = ::open("FLOOR.TXT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (std::size_t left = output_bytes; left > 0 && out >= 0;) {
    const std::size_t n = std::min(left, block.size());
    if (::write(out, block.data(), n) != ssize_t(n)) break;
    left -= n;
  }
  if (out >= 0) ::close(out);
  double seconds = Seconds(start);
  ::unlink("FLOOR.TXT");
  if (bytes == 0) std::fprintf(stderr, "nothing read\n");
  return seconds;
}

// One run of a report to a file: the keys that fill its form, then F10;
// the idle polls cover the report's own keyboard polls before Esc leaves.
double RunToFile(HeadlessConsole& console, const ReportDefinition& report, const std::vector<int>& keys,
                 const std::string& typed, std::size_t& bytes) {
  std::filesystem::remove("BENCH.TXT");
  console.Type(typed);
  for (int k : keys) console.Key(k);
  for (int i = 0; i < 7; ++i) console.Key(key::kDel);
  // The run asks for keys every half second (Esc stops it): polls without
  // a key cover those; the time is taken when the form asks for its next
  // key after the run.
  auto start = Clock::now();
  auto end = start;
  console.Type("BENCH.TXT").Key(key::kF10).Idle(40).Then([&end] { end = Clock::now(); }).Key(key::kEsc);
  start = Clock::now();
  try {
    RunReport(report);
  } catch (const HeadlessScriptEnded&) {
    std::fprintf(stderr, "the report form did not close\n");
  }
  double seconds = std::chrono::duration<double>(end - start).count();
  std::error_code ec;
  bytes = std::filesystem::file_size("BENCH.TXT", ec);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  long count = argc > 1 ? std::atol(argv[1]) : 1000000;
  std::filesystem::path base = argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
  std::string templ = (base / "kelvo-bench-XXXXXX").string();
  if (!mkdtemp(templ.data())) return 1;
  std::filesystem::path dir = templ;
  std::filesystem::path exe_dir = std::filesystem::absolute(argv[0]).parent_path();
  const char* env = std::getenv("KELVO_SUPPORT_DIR");
  SetSupportDirectory(env ? env : (exe_dir.parent_path() / "support").string());
  std::filesystem::current_path(dir);

  HeadlessConsole console;
  SetActiveConsole(&console);
  ResetToolboxState();
  InitCatalogue();
  if (OpenDataFiles() != 0) {
    std::fprintf(stderr, "cannot create the data files (support files in %s?)\n", SupportDirectory().c_str());
    return 1;
  }
  auto start = Clock::now();
  for (long i = 0; i < kTypes; ++i) {
    std::string r = BlankRecord(kRefrigerants);
    Put(kRefrigerants, r, 1, Type(i));
    Put(kRefrigerants, r, 2, "Refrigerant " + std::to_string(i));
    Put(kRefrigerants, r, 10, "  10000.00");
    AppendRecord(kRefrigerants, r);
  }
  long quarter = count / 4;
  Fill(kAcquisitions, quarter, [](std::string& r, long i) {
    Put(kAcquisitions, r, 1, "A" + std::to_string(i));
    Put(kAcquisitions, r, 2, Date(i / kTypes));
    Put(kAcquisitions, r, 3, Type(i));
    Put(kAcquisitions, r, 4, "     10.00");
    Put(kAcquisitions, r, 5, "Vendor " + std::to_string(i % 97));
    Put(kAcquisitions, r, 6, "1 Main Street");
    Put(kAcquisitions, r, 8, "Springfield");
    Put(kAcquisitions, r, 12, "Delivered to the shop");
  });
  Fill(kDisposals, quarter, [](std::string& r, long i) {
    Put(kDisposals, r, 1, "D" + std::to_string(i));
    Put(kDisposals, r, 2, Date(i / kTypes));
    Put(kDisposals, r, 3, Type(i));
    Put(kDisposals, r, 4, "      5.00");
    Put(kDisposals, r, 5, "Recycler " + std::to_string(i % 13));
  });
  Fill(kJobUsage, quarter, [](std::string& r, long i) {
    Put(kJobUsage, r, 1, "J" + std::to_string(i));
    Put(kJobUsage, r, 2, Date(i / kTypes));
    Put(kJobUsage, r, 3, "Tech " + std::to_string(i % 7));
    Put(kJobUsage, r, 4, "Customer " + std::to_string(i % 211));
    Put(kJobUsage, r, 11, Type(i));
    Put(kJobUsage, r, 12, "    1.00");
    Put(kJobUsage, r, 13, "    3.50");
    Put(kJobUsage, r, 14, "     -2.50");
  });
  Fill(kPhysicalInventories, count - 3 * quarter, [](std::string& r, long i) {
    Put(kPhysicalInventories, r, 1, Date(i / kTypes));
    Put(kPhysicalInventories, r, 2, Type(i));
    Put(kPhysicalInventories, r, 3, "Counter");
    Put(kPhysicalInventories, r, 4, "  10000.00");
    Put(kPhysicalInventories, r, 5, "  10000.00");
    Put(kPhysicalInventories, r, 6, "      0.00");
  });
  CloseAllTables();
  for (int table : {kAcquisitions, kDisposals, kJobUsage, kPhysicalInventories}) ReindexTable(table);
  CloseAllTables();
  std::printf("transactions on file: %ld in %d types (filled and indexed in %.1f s)\n\n", count, kTypes,
              Seconds(start));

  ReportSettings settings;
  settings.company = PadRight("Bench Refrigeration", 40);
  settings.printer_port = '0';
  CurrentReportSettings() = settings;

  struct Bench {
    const char* name;
    ReportDefinition report;
    std::string typed;
    std::vector<int> keys;  // from the first field to the destination
    std::vector<int> tables;
  };
  const int tab = key::kTab;
  std::vector<Bench> benches = {
      {"inventory report", InventoryReport(), "", {tab, tab, tab, tab, tab}, {kRefrigerants}},
      {"audit trail (one type)",
       AuditTrailReport(),
       "R-00",
       {tab, tab, tab},
       {kAcquisitions, kDisposals, kJobUsage, kPhysicalInventories}},
      {"job usage report", JobUsageReport(), "", {tab, tab, tab, tab, tab, tab}, {kJobUsage}},
      {"acquisitions, details+comments", AcquisitionReport(), "", {tab, tab, tab, tab, 'Y', 'Y'}, {kAcquisitions}},
      {"disposal report", DisposalReport(), "", {tab, tab, tab, tab, tab, tab}, {kDisposals}},
  };
  std::printf("%-32s %10s %10s %12s %8s\n", "report", "seconds", "floor s", "bytes", "ratio");
  // The best of three of each, so that a busy machine disturbs less.
  // KELVO_BENCH_ONLY names one report to run (for a profile of it).
  const char* only = std::getenv("KELVO_BENCH_ONLY");
  for (Bench& b : benches) {
    if (only != nullptr && std::string(b.name).find(only) == std::string::npos) continue;
    double floor = 1e9, seconds = 1e9;
    std::size_t bytes = 0;
    // More rounds (KELVO_BENCH_ROUNDS) make the reports the bulk of a profile.
    const char* rounds_text = std::getenv("KELVO_BENCH_ROUNDS");
    const int rounds = rounds_text != nullptr ? std::max(1, std::atoi(rounds_text)) : 3;
    for (int round = 0; round < rounds; ++round) {
      seconds = std::min(seconds, RunToFile(console, b.report, b.keys, b.typed, bytes));
      floor = std::min(floor, CatFloor(b.tables, bytes));
    }
    if (floor < 0.001)  // a table too small to give a floor
      std::printf("%-32s %10.3f %10.3f %12zu %8s\n", b.name, seconds, floor, bytes, "-");
    else
      std::printf("%-32s %10.3f %10.3f %12zu %8.2f\n", b.name, seconds, floor, bytes, seconds / floor);
  }

  // The viewer: End on a report of 10^6 lines.
  {
    std::FILE* out = std::fopen("SCREEN", "wb");
    for (long i = 1; i <= 1000000; ++i) std::fprintf(out, "%-78ld\r\n", i);
    std::fclose(out);
    BrowseWindow window;
    std::vector<char> buffer(kBrowseBufferBytes);
    auto t = Clock::now();
    BrowseTextFile("SCREEN", key::kEnd, 1, window, buffer);
    double end_seconds = Seconds(t);
    std::printf("\nviewer: End on a report of 10^6 lines: %.3f ms (buffer %zu bytes)\n", end_seconds * 1e3,
                buffer.size());
  }

  std::filesystem::current_path(base);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
