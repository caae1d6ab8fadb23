// Every screen and report over a decade of a busy shop: a sample shop made
// by the generator (10^6 transactions, 5000 customers, ten years), driven
// in-process through the headless console on the real files.
//
//   bench_scale [transactions] [directory]
//
// KELVO_SCALE_SHOP=DIR takes a copy of a shop made before with
// `kelvo-sample --size decade DIR` instead of making one (for repeated runs);
// KELVO_SCALE_ONLY=screens, reports or utilities runs that part alone.
//
// Floors measured in the same run: one raw record write (an append to the
// job-usage table with no index upkeep) for the interactive actions, and a
// sequential read of the tables a report or utility touches for the
// reports, archiving, compress and reindex. Targets: each interactive
// action within 10 ms; each report within 3 times its floor; the peak
// memory the same for a small shop and the large one (beyond the block
// cache). Files go to a fresh directory under the given one (default the
// temporary directory) and are removed afterwards.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/error_cell.h"
#include "core/text.h"
#include "data_screens/pick_list.h"
#include "data_screens/report/report_engine.h"
#include "data_screens/report/report_settings.h"
#include "data_screens/report/report_viewer.h"
#include "datastore/archive_move.h"
#include "datastore/catalogue.h"
#include "datastore/compress.h"
#include "datastore/db/dbase.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "datastore/reindex.h"
#include "formdata/support_files.h"
#include "inventory/acquisitions.h"
#include "inventory/disposals.h"
#include "inventory/job_usage.h"
#include "inventory/physical_inventory.h"
#include "inventory/refrigerants.h"
#include "platform/headless_console.h"
#include "reference/customers.h"
#include "reference/recovery_equipment.h"
#include "reference/technicians.h"
#include "reference/vendors.h"
#include "reports/reference_reports.h"
#include "reports/stock_reports.h"
#include "reports/transaction_reports.h"
#include "sample/sample_shop.h"
#include "screen/input.h"
#include "screen/toolbox_state.h"
#include "screen/video.h"
#include "settings/configuration.h"

using namespace kelvo;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Peak resident memory (kB) since the last reset.
long PeakKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// One script run against a screen with a fresh console; `start` and
// `stop` mark the measured stretch. The time, or -1 when the screen asked
// for more keys than the script had.
double Timed(int (*run)(),
             const std::function<void(HeadlessConsole&, std::function<void()>, std::function<void()>)>& script) {
  HeadlessConsole console;
  SetActiveConsole(&console);
  ResetToolboxState();
  Clock::time_point t0;
  double took = -1;
  script(
      console, [&] { t0 = Clock::now(); }, [&] { took = Seconds(t0); });
  try {
    run();
  } catch (const HeadlessScriptEnded&) {
    CloseAllTables();
    took = -1;
  }
  // Keys left over (Esc sent more often than needed) do no harm: the next
  // run has a console of its own.
  SetActiveConsole(nullptr);
  return took;
}

// A date typed into a date field: MM, DD, two steps back, YYYY.
void TypeDate(HeadlessConsole& c, const std::string& shown) {
  c.Type(shown.substr(0, 2)).Type(shown.substr(3, 2)).Key(key::kLeft).Key(key::kLeft).Type(shown.substr(6, 4));
}

// Reads every record of the tables in record order; the best of two.
double SequentialRead(const std::vector<int>& tables) {
  double best = 1e9;
  for (int round = 0; round < 2; ++round) {
    InitCatalogue();
    for (int table : tables) OpenTable(table);
    auto start = Clock::now();
    std::size_t bytes = 0;
    for (int table : tables) {
      double count = 0;
      DbRecordCount(TableHandle(table), count);
      std::string record;
      for (double n = 1; n <= count; ++n) {
        DbReadRecord(TableHandle(table), n, record);
        bytes += record.size();
      }
    }
    best = std::min(best, Seconds(start));
    CloseAllTables();
  }
  return best;
}

// One raw record write: a job-usage record appended with no index upkeep
// (marked deleted at once, so it is in no index and no report).
double RawWrite() {
  InitCatalogue();
  OpenDataFiles();
  std::vector<double> times;
  std::string sample = BlankRecord(kJobUsage);
  SetRecordField(kJobUsage, sample, 1, "RAW");
  sample[0] = '*';
  for (int i = 0; i < 201; ++i) {
    double number = 0;
    auto t0 = Clock::now();
    DbWriteRecord(TableHandle(kJobUsage), number, sample);
    times.push_back(Seconds(t0));
  }
  CloseAllTables();
  return Median(times);
}

// The same, then the changed files synced, as a save makes itself durable.
double RawWriteSynced() {
  InitCatalogue();
  OpenDataFiles();
  std::vector<double> times;
  std::string sample = BlankRecord(kJobUsage);
  sample[0] = '*';
  for (int i = 0; i < 21; ++i) {
    double number = 0;
    auto t0 = Clock::now();
    DbWriteRecord(TableHandle(kJobUsage), number, sample);
    DbSyncChanged();
    times.push_back(Seconds(t0));
  }
  CloseAllTables();
  return Median(times);
}

struct Row {
  std::string what;
  double seconds = 0;
  double floor = 0;  // 0: none
};

void PrintInteractive(const Row& r, double raw) {
  if (r.seconds < 0) {
    std::printf("%-44s %10s\n", r.what.c_str(), "SCRIPT?");
    return;
  }
  std::printf("%-44s %10.3f %10.0f %s\n", r.what.c_str(), r.seconds * 1e3, r.seconds / raw,
              r.seconds > 0.010 ? "over 10 ms" : "");
}

void PrintAgainstFloor(const Row& r, double target) {
  if (r.floor < 0.001)
    std::printf("%-44s %10.3f %10.3f %8s\n", r.what.c_str(), r.seconds, r.floor, "-");
  else
    std::printf("%-44s %10.3f %10.3f %8.2f %s\n", r.what.c_str(), r.seconds, r.floor, r.seconds / r.floor,
                target > 0 && r.seconds > target * r.floor ? "over target" : "");
}

struct Suite {
  bool print = true;
  std::vector<std::pair<std::string, long>> peaks;  // kB, each phase alone
  void Phase(const char* name) {
    peaks.emplace_back(name, PeakKilobytes());
    ResetPeak();
  }
  double raw = 0;
  std::string first_customer;
  std::string longest_report;
  std::size_t longest_bytes = 0;

  template <class Script>
  double Median(int (*run)(), int rounds, Script script) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
      double t = Timed(run, [&](HeadlessConsole& c, std::function<void()> start, std::function<void()> stop) {
        script(c, start, stop, i);
      });
      if (t < 0) return -1;
      times.push_back(t);
    }
    return ::Median(times);
  }

  void Interactive() {
    // Opening each screen: from the call to its first wait for a key.
    struct Screen {
      const char* name;
      int (*run)();
    };
    const Screen screens[] = {{"refrigerants", RunRefrigerants},
                              {"acquisitions", RunAcquisitions},
                              {"disposals", RunDisposals},
                              {"job usage", RunJobUsage},
                              {"physical inventory", RunPhysicalInventory},
                              {"customers", RunCustomers},
                              {"vendors", RunVendors},
                              {"technicians", RunTechnicians},
                              {"recovery equipment", RunRecoveryEquipment},
                              {"program settings", ConfigureProgram}};
    std::vector<Row> rows;
    for (const Screen& s : screens) {
      double m = Median(s.run, 9, [](HeadlessConsole& c, auto start, auto stop, int) {
        start();
        c.Then(stop).Key(key::kEsc);
      });
      rows.push_back({std::string("open ") + s.name, m});
    }

    // Saving each kind of transaction: F10 to the saved, cleared form. The
    // new records are dated after the shop's last count, each count a day
    // after the one before.
    auto save = [](HeadlessConsole& c, auto start, auto stop) {
      c.Then(start).Key(key::kF10).Then(stop).Key(key::kEsc);
    };
    rows.push_back(
        {"save an acquisition", Median(RunAcquisitions, 9, [&](HeadlessConsole& c, auto start, auto stop, int i) {
           c.Key(key::kF1).Type("BA" + std::to_string(i)).Key(key::kTab);
           TypeDate(c, "12-16-2025");
           c.Type("R-22").Key(key::kTab).Type("30");
           save(c, start, stop);
         })});
    rows.push_back({"save a disposal", Median(RunDisposals, 9, [&](HeadlessConsole& c, auto start, auto stop, int i) {
                      c.Key(key::kF1).Type("BD" + std::to_string(i)).Key(key::kTab);
                      TypeDate(c, "12-16-2025");
                      c.Type("R-22").Key(key::kTab).Type("5");
                      save(c, start, stop);
                    })});
    rows.push_back({"save a job", Median(RunJobUsage, 9, [&](HeadlessConsole& c, auto start, auto stop, int i) {
                      c.Key(key::kF1).Type("BJ" + std::to_string(i)).Key(key::kTab);
                      TypeDate(c, "12-16-2025");
                      c.Key(key::kTab).Type(first_customer);
                      for (int t = 0; t < 7; ++t) c.Key(key::kTab);
                      c.Type("R-22").Key(key::kTab).Type("0").Key(key::kTab).Type("2.5");
                      save(c, start, stop);
                    })});
    rows.push_back({"save a physical count",
                    Median(RunPhysicalInventory, 9, [&](HeadlessConsole& c, auto start, auto stop, int i) {
                      c.Key(key::kF1);
                      TypeDate(c, "12-" + std::to_string(17 + i) + "-2025");  // 9 counts: the 17th to the 25th
                      std::string type = "R-410A";
                      type.resize(30, ' ');
                      c.Type(type).Key(key::kTab).Key(key::kTab).Type("40");
                      save(c, start, stop);
                    })});

    // A Browse step: PgDn on the job-usage screen.
    rows.push_back({"browse step (PgDn, job usage)", BrowseStep()});

    // The F8 list of the customers (Search mode, name field) and a search
    // by the first letters of a name.
    bool listed = true;
    rows.push_back(
        {"F8 list of every customer", Median(RunCustomers, 9, [&](HeadlessConsole& c, auto start, auto stop, int) {
           c.Key(key::kF3).Then(start).Key(key::kF8).Then([&c, &listed, stop, this] {
             stop();
             FlushScreen();
             listed = listed && c.Find(first_customer.substr(0, 12)).first != 0;
           });
           for (int i = 0; i < 4; ++i) c.Key(key::kEsc);
         })});
    if (!listed) rows.back().what += " (NOT SHOWN)";
    rows.push_back(
        {"search customers by prefix", Median(RunCustomers, 9, [&](HeadlessConsole& c, auto start, auto stop, int) {
           c.Key(key::kF3).Type(first_customer.substr(0, 3)).Then(start).Key(key::kF10).Then(stop).Key(key::kEsc);
         })});
    // Every save reached the files.
    InitCatalogue();
    OpenDataFiles();
    for (auto [table, prefix] :
         {std::pair{kAcquisitions, "BA"}, std::pair{kDisposals, "BD"}, std::pair{kJobUsage, "BJ"}}) {
      SetIndex(table, 1);
      SeekRecord(table, RecordWithField(table, 1, prefix));
      int saved = 0;
      while (!IsError() && TrimRight(FieldText(table, 1)).rfind(prefix, 0) == 0) {
        ++saved;
        NextRecord(table);
      }
      SetError(0);
      if (saved != 9) std::fprintf(stderr, "%s: %d of 9 saves reached the file\n", prefix, saved);
    }
    SetIndex(kPhysicalInventories, 1);
    SeekRecord(kPhysicalInventories, RecordWithField(kPhysicalInventories, 1, "20251217"));
    int counts = 0;
    while (!IsError() && FieldText(kPhysicalInventories, 1) >= "20251217") {
      ++counts;
      NextRecord(kPhysicalInventories);
    }
    SetError(0);
    CloseAllTables();
    if (counts != 9) std::fprintf(stderr, "counts: %d of 9 saves reached the file\n", counts);
    if (print) {
      std::printf("\n%-44s %10s %10s\n", "interactive action", "median ms", "x raw");
      for (const Row& r : rows) PrintInteractive(r, raw);
    }
  }

  double BrowseStep() {
    std::vector<double> steps;
    HeadlessConsole console;
    SetActiveConsole(&console);
    ResetToolboxState();
    std::vector<Clock::time_point> marks(26);
    for (int s = 0; s < 25; ++s)
      console.Then([&, s] { marks[static_cast<std::size_t>(s)] = Clock::now(); }).Key(key::kPgDn).Then([&, s] {
        steps.push_back(Seconds(marks[static_cast<std::size_t>(s)]));
      });
    console.Key(key::kEsc);
    try {
      RunJobUsage();
    } catch (const HeadlessScriptEnded&) {
      CloseAllTables();
      return -1;
    }
    SetActiveConsole(nullptr);
    return ::Median(steps);
  }

  void Reports() {
    LoadReportSettings();
    SetError(0);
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
        {"audit trail (R-22)",
         AuditTrailReport(),
         "R-22",
         {tab, tab, tab},
         {kAcquisitions, kDisposals, kJobUsage, kPhysicalInventories}},
        {"job usage report", JobUsageReport(), "", {tab, tab, tab, tab, tab, tab}, {kJobUsage}},
        {"acquisitions, details+comments", AcquisitionReport(), "", {tab, tab, tab, tab, 'Y', 'Y'}, {kAcquisitions}},
        {"disposal report", DisposalReport(), "", {tab, tab, tab, tab, tab, tab}, {kDisposals}},
        {"vendor listing", VendorListing(), "", {tab, tab, 'Y', 'Y'}, {kVendors}},
        {"customer listing", CustomerListing(), "", {tab, tab, 'Y', 'Y'}, {kCustomers}},
        {"technician listing", TechnicianListing(), "", {tab, tab, 'Y', 'Y', 'Y'}, {kTechnicians}},
        {"equipment listing", EquipmentListing(), "", {tab, tab, 'Y', 'Y'}, {kRecoveryEquipment}},
        {"inventory labels", InventoryLabels(), "", {tab, tab, tab}, {kRefrigerants}},
        {"vendor shipping labels", VendorShippingLabels(), "", {tab, tab, tab}, {kVendors}},
        {"customer mailing labels", CustomerMailingLabels(), "", {tab, tab, tab}, {kCustomers}},
    };
    if (print) std::printf("\n%-44s %10s %10s %8s\n", "report to a file", "seconds", "floor s", "ratio");
    int n = 0;
    for (Bench& b : benches) {
      std::string file = "R" + std::to_string(++n) + ".TXT";
      double floor = SequentialRead(b.tables);
      HeadlessConsole console;
      SetActiveConsole(&console);
      ResetToolboxState();
      std::filesystem::remove(file);
      console.Type(b.typed);
      for (int k : b.keys) console.Key(k);
      for (int i = 0; i < 7; ++i) console.Key(key::kDel);
      // From F10 to the form waiting for the next key: the report does not
      // look at the keyboard meanwhile, so that its own look cannot take
      // the mark that ends the measure.
      Clock::time_point start;
      double seconds = -1;
      console.Type(file).Then([&] { start = Clock::now(); }).Key(key::kF10).Then([&] { seconds = Seconds(start); });
      console.Key(key::kEsc);
      SetReportPollInterval(1 << 30);
      try {
        RunReport(b.report);
      } catch (const HeadlessScriptEnded&) {
        CloseAllTables();
        std::fprintf(stderr, "%s: the report form did not close\n", b.name);
      }
      SetReportPollInterval(500);
      SetActiveConsole(nullptr);
      std::error_code ec;
      std::size_t bytes = fs::file_size(file, ec);
      if (!ec && bytes > longest_bytes) {
        longest_bytes = bytes;
        longest_report = file;
      }
      if (ec || bytes == 0) std::fprintf(stderr, "%s: no output\n", b.name);
      if (print) PrintAgainstFloor({b.name, seconds, floor}, 3.0);
    }
  }

  void Viewer() {
    if (longest_report.empty()) return;
    BrowseWindow window;
    std::vector<char> buffer(kBrowseBufferBytes);
    HeadlessConsole console;
    SetActiveConsole(&console);
    ResetToolboxState();
    auto t = Clock::now();
    BrowseTextFile(longest_report, key::kEnd, 1, window, buffer);
    double seconds = Seconds(t);
    SetActiveConsole(nullptr);
    if (print)
      std::printf("\n%-44s %10.3f %10.0f (%s, %zu bytes)\n", "viewer End on the longest report (ms, x raw)",
                  seconds * 1e3, seconds / raw, longest_report.c_str(), longest_bytes);
  }

  void Utilities(const std::string& first_year) {
    const std::vector<int> moved_tables = {kAcquisitions, kDisposals, kJobUsage, kPhysicalInventories};
    double floor = SequentialRead(moved_tables);
    auto start = Clock::now();
    MoveRunResult run = ArchiveRecords(first_year + "0101", first_year + "1231");
    double seconds = Seconds(start);
    if (print) {
      std::printf("\n%-44s %10s %10s %8s\n", "utility", "seconds", "floor s", "ratio");
      PrintAgainstFloor({"archive one year (" + std::to_string(run.moved()) + " records)", seconds, floor}, 0);
      std::printf("%-44s %10.3f\n", "  its records written raw (floor 2)", static_cast<double>(run.moved()) * raw);
    }
    std::vector<int> entry(kEntryTables.begin(), kEntryTables.end());
    floor = SequentialRead(entry);
    InitCatalogue();
    start = Clock::now();
    for (int table : kEntryTables)
      if (int code = CompressTable(table)) std::fprintf(stderr, "compress %d: error %d\n", table, code);
    seconds = Seconds(start);
    if (print) PrintAgainstFloor({"compress every table", seconds, floor}, 0);
    start = Clock::now();
    for (int table : kEntryTables)
      if (int code = ReindexTable(table)) std::fprintf(stderr, "reindex %d: error %d\n", table, code);
    seconds = Seconds(start);
    CloseAllTables();
    if (print) PrintAgainstFloor({"reindex every table", seconds, floor}, 0);
  }

  void Run(const std::string& first_year) {
    ResetLookupList();  // the list remembers its page between calls; this is a new shop
    raw = RawWrite();
    InitCatalogue();
    OpenDataFiles();
    SetIndex(kCustomers, 1);
    GoTop(kCustomers);
    first_customer = TrimRight(FieldText(kCustomers, 1));
    CloseAllTables();
    SetError(0);
    if (print)
      std::printf("one raw record write: %.2f us; the same synced to the disk: %.3f ms\n", raw * 1e6,
                  RawWriteSynced() * 1e3);
    ResetPeak();
    const char* only = std::getenv("KELVO_SCALE_ONLY");  // "screens", "reports" or "utilities"
    auto runs = [only](const char* phase) { return !only || std::string(only) == phase; };
    if (runs("screens")) Interactive();
    Phase("screens, saves, lists, searches");
    if (runs("reports")) {
      Reports();
      Viewer();
    }
    Phase("reports and the viewer");
    if (runs("utilities")) Utilities(first_year);
    Phase("archive, compress, reindex");
  }
};

// Makes a shop in a fresh directory and runs the suite on it; the peak
// memory of each phase of the suite.
std::vector<std::pair<std::string, long>> RunOn(const fs::path& base, sample::ShopSize size, bool print) {
  std::string templ = (base / "kelvo-bench-scale-XXXXXX").string();
  if (!mkdtemp(templ.data())) std::exit(1);
  fs::path dir = templ;
  fs::current_path(dir);
  HeadlessConsole console;
  SetActiveConsole(&console);
  ResetToolboxState();
  auto start = Clock::now();
  sample::Outcome made;
  const char* ready = print ? std::getenv("KELVO_SCALE_SHOP") : nullptr;
  if (ready) {
    // A shop made before (by kelvo-sample with the same size): a copy of
    // it, as the suite changes the data.
    std::error_code ec;
    fs::copy(ready, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    made.complete = !ec;
    made.transactions = size.transactions;
    made.message = ec.message();
  } else {
    made = sample::GenerateShop(size, 1, [&](long done, long total) {
      if (print && isatty(2)) std::fprintf(stderr, "\rmaking the shop: %ld of %ld", done, total);
    });
  }
  if (print && isatty(2)) std::fprintf(stderr, "\n");
  SetActiveConsole(nullptr);
  if (!made.complete) {
    std::fprintf(stderr, "the sample shop failed: %s\n", made.message.c_str());
    std::exit(1);
  }
  if (print)
    std::printf("sample shop: %ld transactions, %d customers, %d years (made in %.1f s)\n", made.transactions,
                size.customers, size.years, Seconds(start));
  Suite suite;
  suite.print = print;
  suite.Run(std::to_string(std::stoi(std::string(sample::kLastDay).substr(0, 4)) - size.years + 1));
  fs::current_path(base);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return suite.peaks;
}

}  // namespace

int main(int argc, char** argv) {
  long count = argc > 1 ? std::atol(argv[1]) : 1000000;
  fs::path base = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
  base = fs::absolute(base);
  fs::path exe_dir = fs::absolute(argv[0]).parent_path();
  const char* env = std::getenv("KELVO_SUPPORT_DIR");
  SetSupportDirectory(env ? env : (exe_dir.parent_path() / "support").string());

  // The same suite on a small shop first, for its peak memory alone.
  auto small = RunOn(base, {1, 2000, 100}, false);
  sample::ShopSize size{10, count, 5000};
  auto large = RunOn(base, size, true);
  std::printf("\npeak memory (kB; block cache %zu kB, reindex sort memory 48 MB)\n", DbCacheBlocks() * 512 / 1024);
  std::printf("%-44s %12s %12s\n", "phase", "2000 trans.", std::to_string(count).c_str());
  for (std::size_t i = 0; i < small.size() && i < large.size(); ++i)
    std::printf("%-44s %12ld %12ld\n", small[i].first.c_str(), small[i].second, large[i].second);
  return 0;
}
