// Speed of carrying a renamed vendor into its copies: a table of
// acquisitions (with its four indexes) of which a given number name the
// vendor, scattered among the others; the rename reaches each of them
// through the vendor index and rewrites it with its keys. Beside it, the
// floor: writing those same records raw (no index, no search), flushed and
// synced to the disk like the rename's files. Also the time to find the
// copies alone, and the peak memory.
//
//   bench_vendor_rename [acquisitions] [copies of the vendor] [directory]
//
// Defaults 10^6 and 10^4; files go to a fresh directory under the given one
// (default the temporary directory) and are removed afterwards.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/error_cell.h"
#include "datastore/catalogue.h"
#include "datastore/copy_cascade.h"
#include "datastore/db/dbase.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "datastore/reindex.h"
#include "domain/reference_copies.h"
#include "formdata/support_files.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace kelvo;

double CpuSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return s(usage.ru_utime) + s(usage.ru_stime);
}

struct Took {
  double wall = 0, cpu = 0;
};

template <typename Step>
Took Measure(Step step) {
  auto wall = Clock::now();
  double cpu = CpuSeconds();
  step();
  return {std::chrono::duration<double>(Clock::now() - wall).count(), CpuSeconds() - cpu};
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s failed with code %d\n", what, ErrorCode());
    std::exit(1);
  }
}

void SyncFile(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Every file of the acquisition table on the disk.
void SyncAcquisitions() {
  DbFlushAll();
  SyncFile(TableFileName(kAcquisitions));
  for (int index = 1; index <= IndexCount(kAcquisitions); ++index) SyncFile(IndexFileName(kAcquisitions, index));
  SyncFile(TableFileName(kRefrigerants));
  SyncFile(TableFileName(kDisposals));
}

}  // namespace

int main(int argc, char** argv) {
  const long total = argc > 1 ? std::atol(argv[1]) : 1000000;
  const long copies = argc > 2 ? std::atol(argv[2]) : 10000;
  std::filesystem::path base = argc > 3 ? std::filesystem::path(argv[3]) : std::filesystem::temp_directory_path();
  std::filesystem::path dir = base / ("kelvo-bench-vendor-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  SetSupportDirectory(KELVO_SUPPORT_DIR);
  InitCatalogue();

  // The acquisitions, written raw and then indexed: every (total/copies)th
  // one, at a random place, names the vendor.
  std::printf("vendor rename: %ld acquisitions, %ld of them copy the vendor\n", total, copies);
  Check(OpenTable(kAcquisitions) == 0, "open");
  const std::string old_name = "Zenith Gas Supply", new_name = "Zenith Refrigerant Supply";
  std::mt19937 rng(12);
  std::vector<char> names_vendor(static_cast<std::size_t>(total), 0);
  for (long k = 0; k < copies && k < total; ++k) {
    long at;
    do at = static_cast<long>(rng() % static_cast<unsigned long>(total));
    while (names_vendor[static_cast<std::size_t>(at)]);
    names_vendor[static_cast<std::size_t>(at)] = 1;
  }
  const char* types[] = {"R-11", "R-12", "R-22", "R-134A", "R-404A", "R-407C", "R-410A", "R-502"};
  Took fill = Measure([&] {
    std::string record = BlankRecord(kAcquisitions);
    for (long i = 0; i < total; ++i) {
      std::string invoice = std::to_string(1000000000L + i).substr(1);
      std::string date = "20" + std::to_string(10 + i * 10 / total) + "0615";
      bool ours = names_vendor[static_cast<std::size_t>(i)] != 0;
      std::string vendor = ours ? old_name : "Vendor " + std::to_string(rng() % 500);
      std::string fields[] = {invoice,
                              date,
                              types[rng() % 8],
                              "     12.50",
                              vendor,
                              ours ? "1 Dock Road" : "9 Main St",
                              "",
                              "Springfield",
                              "IL",
                              "627010000",
                              ours ? "8005550000" : "2175550100",
                              "Cylinders received"};
      for (int f = 0; f < 12; ++f) SetRecordField(kAcquisitions, record, f + 1, fields[f]);
      double number = 0;
      Check(DbWriteRecord(TableHandle(kAcquisitions), number, record) == 0, "write");
    }
    CloseAllTables();
    Check(ReindexTable(kAcquisitions) == 0, "reindex");
  });
  std::printf("  filling and indexing (setup)      %8.3f s\n", fill.wall);
  Check(OpenDataFiles() == 0, "open data files");
  std::string old_vendor = BlankRecord(kVendors), new_vendor;
  SetRecordField(kVendors, old_vendor, 1, old_name);
  SetRecordField(kVendors, old_vendor, 2, "1 Dock Road");
  SetRecordField(kVendors, old_vendor, 4, "Springfield");
  SetRecordField(kVendors, old_vendor, 5, "IL");
  SetRecordField(kVendors, old_vendor, 6, "627010000");
  SetRecordField(kVendors, old_vendor, 7, "8005550000");
  new_vendor = old_vendor;
  SetRecordField(kVendors, new_vendor, 1, new_name);
  Check(!IsError(), "vendor records");

  // Finding the copies alone.
  const CopyTarget& acquisitions = VendorCopies().targets[1];
  std::vector<double> found;
  Took find = Measure([&] { found = FindCopies(VendorCopies(), acquisitions, old_vendor); });
  Check(!IsError() && static_cast<long>(found.size()) == copies, "finding the copies");

  // The floor: the same records written raw where they are.
  std::vector<std::string> records;
  for (double number : found) {
    std::string record;
    Check(DbReadRecord(TableHandle(kAcquisitions), number, record) == 0, "read");
    records.push_back(record);
  }
  Took floor = Measure([&] {
    for (std::size_t k = 0; k < found.size(); ++k) {
      double number = found[k];
      Check(DbWriteRecord(TableHandle(kAcquisitions), number, records[k]) == 0, "raw write");
    }
    SyncAcquisitions();
  });

  Took rename = Measure([&] {
    CarryChanges(VendorCopies(), old_vendor, new_vendor);
    SyncAcquisitions();
  });
  Check(!IsError(), "rename");
  Check(FindCopies(VendorCopies(), acquisitions, new_vendor).size() == found.size(), "renamed copies");
  Check(FindCopies(VendorCopies(), acquisitions, old_vendor).empty(), "old copies left");

  auto report = [&](const char* what, Took took) {
    std::printf("  %-32s %8.3f s %7.1fx | cpu %8.3f s %7.1fx | %8.1f us per copy\n", what, took.wall,
                took.wall / floor.wall, took.cpu, took.cpu / std::max(floor.cpu, 1e-6),
                took.wall * 1e6 / double(std::max<std::size_t>(found.size(), 1)));
  };
  report("raw write of the copies (floor)", floor);
  report("finding the copies", find);
  report("rename reaching every copy", rename);
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("  peak memory %ld KB\n", usage.ru_maxrss);

  CloseAllTables();
  std::filesystem::current_path(base);
  std::filesystem::remove_all(dir);
  return 0;
}
