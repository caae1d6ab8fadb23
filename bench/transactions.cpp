// Speed of the transaction screens over a large file: with 10^6
// transactions on file (filled through the engine, then indexed by the
// reindex utility), the time from F10 to the saved screen of an
// acquisition, and the time to open each of the four screens, each beside
// the time of one raw record write (an append to the table with no index
// upkeep), measured in the same run.
//
//   bench_transactions [transaction count] [directory]
//
// The count defaults to 10^6; files go to a fresh directory under the given
// one (default the temporary directory) and are removed afterwards.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/db/dbase.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "datastore/reindex.h"
#include "formdata/support_files.h"
#include "inventory/acquisitions.h"
#include "inventory/disposals.h"
#include "inventory/job_usage.h"
#include "inventory/physical_inventory.h"
#include "platform/headless_console.h"
#include "screen/input.h"
#include "screen/toolbox_state.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace kelvo;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

const char* kTypes[] = {"R-12", "R-22", "R-134A", "R-410A", "R-502"};

std::string Date(long i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04ld%02ld%02ld", 1990 + (i / 336) % 30, 1 + (i / 28) % 12, 1 + i % 28);
  return buf;
}

// Appends `count` records to a table without index upkeep; returns the
// seconds per record.
double FillRaw(int table, long count, const std::function<void(std::string&, long)>& fill) {
  std::string record = BlankRecord(table);
  auto start = Clock::now();
  for (long i = 0; i < count; ++i) {
    std::string r = record;
    fill(r, i);
    double number = 0;
    if (DbWriteRecord(TableHandle(table), number, r) != 0) {
      std::fprintf(stderr, "write failed\n");
      std::exit(1);
    }
  }
  return Seconds(start) / static_cast<double>(std::max(1L, count));
}

void Put(int table, std::string& r, int field, const std::string& value) { SetRecordField(table, r, field, value); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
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
  for (int i = 0; i < 5; ++i) {
    std::string r = BlankRecord(kRefrigerants);
    Put(kRefrigerants, r, 1, kTypes[i]);
    Put(kRefrigerants, r, 10, "  10000.00");
    AppendRecord(kRefrigerants, r);
  }
  // The transactions: 40 % acquisitions, 30 % disposals, 30 % job usage,
  // spread over five types and thirty years; one count per type at the end.
  long acquisitions = count * 4 / 10, disposals = count * 3 / 10, jobs = count - acquisitions - disposals;
  auto start = Clock::now();
  double raw_write = FillRaw(kAcquisitions, acquisitions, [](std::string& r, long i) {
    Put(kAcquisitions, r, 1, "A" + std::to_string(i));
    Put(kAcquisitions, r, 2, Date(i));
    Put(kAcquisitions, r, 3, kTypes[i % 5]);
    Put(kAcquisitions, r, 4, "     10.00");
    Put(kAcquisitions, r, 5, "Vendor " + std::to_string(i % 97));
  });
  FillRaw(kDisposals, disposals, [](std::string& r, long i) {
    Put(kDisposals, r, 1, "D" + std::to_string(i));
    Put(kDisposals, r, 2, Date(i));
    Put(kDisposals, r, 3, kTypes[i % 5]);
    Put(kDisposals, r, 4, "      5.00");
  });
  FillRaw(kJobUsage, jobs, [](std::string& r, long i) {
    Put(kJobUsage, r, 1, "J" + std::to_string(i));
    Put(kJobUsage, r, 2, Date(i));
    Put(kJobUsage, r, 4, "Customer " + std::to_string(i % 211));
    Put(kJobUsage, r, 11, kTypes[i % 5]);
    Put(kJobUsage, r, 14, "     -2.50");
  });
  for (int i = 0; i < 5; ++i) {
    std::string r = BlankRecord(kPhysicalInventories);
    Put(kPhysicalInventories, r, 1, "19900101");
    Put(kPhysicalInventories, r, 2, kTypes[i]);
    Put(kPhysicalInventories, r, 4, "  10000.00");
    Put(kPhysicalInventories, r, 5, "  10000.00");
    Put(kPhysicalInventories, r, 6, "      0.00");
    AppendRecord(kPhysicalInventories, r);
  }
  CloseAllTables();
  for (int table : {kAcquisitions, kDisposals, kJobUsage}) ReindexTable(table);
  CloseAllTables();
  double fill_seconds = Seconds(start);

  // One raw record write: a whole acquisition record appended to the large
  // table with no index upkeep (the records written here are removed again
  // by marking them deleted; they are in no index).
  OpenDataFiles();
  std::vector<double> raw;
  std::string sample = BlankRecord(kAcquisitions);
  Put(kAcquisitions, sample, 1, "RAW");
  for (int i = 0; i < 201; ++i) {
    std::string r = sample;
    if (i == 200) r[0] = '*';
    double number = 0;
    auto t0 = Clock::now();
    DbWriteRecord(TableHandle(kAcquisitions), number, r);
    raw.push_back(Seconds(t0));
    if (i < 200) {
      r[0] = '*';
      DbWriteRecord(TableHandle(kAcquisitions), number, r);
    }
  }
  CloseAllTables();
  double raw_median = Median(raw);

  // Opening each screen: from the call to its first wait for a key.
  struct Screen {
    const char* name;
    int (*run)();
  };
  const Screen screens[] = {{"acquisitions", RunAcquisitions},
                            {"disposals", RunDisposals},
                            {"job usage", RunJobUsage},
                            {"physical inventory", RunPhysicalInventory}};
  std::printf("transactions on file: %ld (filled and indexed in %.1f s; raw write while filling %.2f us)\n", count,
              fill_seconds, raw_write * 1e6);
  std::printf("one raw record write: %.2f us\n\n", raw_median * 1e6);
  std::printf("%-34s %12s %10s\n", "step", "median ms", "ratio");
  for (const Screen& s : screens) {
    std::vector<double> times;
    for (int i = 0; i < 15; ++i) {
      Clock::time_point t0;
      double took = 0;
      console.Then([&] { took = Seconds(t0); }).Key(key::kEsc);
      t0 = Clock::now();
      s.run();
      times.push_back(took);
    }
    double m = Median(times);
    std::printf("open %-29s %12.3f %10.0f\n", s.name, m * 1e3, m / raw_median);
  }

  // F10 to the saved screen of an acquisition.
  std::vector<double> saves;
  for (int i = 0; i < 25; ++i) {
    Clock::time_point t0;
    double took = 0;
    std::string invoice = "BENCH" + std::to_string(i);
    console.Key(key::kF1).Type(invoice).Key(key::kTab).Type("04012021");
    console.Type("R-22").Key(key::kTab).Type("12.50");
    console.Then([&] { t0 = Clock::now(); }).Key(key::kF10).Then([&] { took = Seconds(t0); }).Key(key::kEsc);
    RunAcquisitions();
    saves.push_back(took);
  }
  double m = Median(saves);
  OpenDataFiles();
  SetIndex(kAcquisitions, 1);
  SeekRecord(kAcquisitions, RecordWithField(kAcquisitions, 1, "BENCH"));
  int saved = 0;
  while (!IsError() && TrimRight(FieldText(kAcquisitions, 1)).rfind("BENCH", 0) == 0) {
    ++saved;
    NextRecord(kAcquisitions);
  }
  SetError(0);
  CloseAllTables();
  if (saved != static_cast<int>(saves.size())) {
    std::fprintf(stderr, "only %d of %zu acquisitions were saved\n", saved, saves.size());
    return 1;
  }
  std::printf("%-34s %12.3f %10.0f\n", "acquisition F10 to saved screen", m * 1e3, m / raw_median);

  SetActiveConsole(nullptr);
  std::filesystem::current_path(base);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
