// Speed of archiving: one year out of ten years of transactions (10^6 by
// default, spread over acquisitions, disposals and job usage, every year
// closed by a count of each refrigerant) is archived and then restored,
// beside the time to write the moved records raw to one file and sync it
// once (the floor). Moves sync their files once per batch; the batch size
// can be given.
//
//   bench_archive_move [transactions] [batch size] [directory]
//
// The data files go to a fresh directory under the given one (default the
// temporary directory) and are removed afterwards.
#include "datastore/archive_move.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/db/dbase.h"
#include "datastore/record_ops.h"
#include "datastore/reindex.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace kelvo;

constexpr int kTypes = 10;
constexpr int kYears = 10;
constexpr int kFirstYear = 1990;
constexpr int kArchivedYear = 1995;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double CpuSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return s(usage.ru_utime) + s(usage.ru_stime);
}

std::string Type(int t) { return "R-" + std::to_string(10 + t); }

std::string Date(int year, int month, int day) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
  return text;
}

// A record of an open table with the given fields set.
std::string Record(int table, std::initializer_list<std::pair<int, std::string>> fields) {
  std::string record = BlankRecord(table);
  for (const auto& [field, value] : fields) {
    std::string name, type;
    int width = 0, decimals = 0;
    DbFieldInfo(TableHandle(table), field, name, type, width, decimals);
    DbPutField(TableHandle(table), field, name, PadRight(value, std::size_t(width)), record);
  }
  return record;
}

// Writes the tables raw (records only) and builds their indexes once.
bool FillShop(long transactions, std::vector<std::string>& moved_records) {
  if (OpenDataFiles() != 0) return false;
  std::mt19937 rng(1);
  for (int year = 0; year < kYears; ++year)
    for (int t = 0; t < kTypes; ++t) {
      double n = 0;
      DbWriteRecord(TableHandle(kPhysicalInventories), n,
                    Record(kPhysicalInventories, {{1, Date(kFirstYear + year, 12, 31)},
                                                  {2, Type(t)},
                                                  {3, "TECH"},
                                                  {4, "100.00"},
                                                  {5, "95.00"},
                                                  {6, "-5.00"}}));
    }
  for (long i = 0; i < transactions; ++i) {
    int table = kAcquisitions + int(i % 3);
    int year = kFirstYear + int(rng() % kYears);
    std::string date = Date(year, 1 + int(rng() % 12), 1 + int(rng() % 28));
    std::string type = Type(int(rng() % kTypes));
    std::string invoice = "I" + std::to_string(i);
    std::string record = table == kJobUsage ? Record(table, {{1, invoice},
                                                             {2, date},
                                                             {3, "TECHNICIAN"},
                                                             {4, "CUSTOMER " + std::to_string(i % 997)},
                                                             {5, "1 MAIN STREET"},
                                                             {11, type},
                                                             {12, "2.50"},
                                                             {13, "1.00"},
                                                             {14, "1.50"}})
                                            : Record(table, {{1, invoice},
                                                             {2, date},
                                                             {3, type},
                                                             {4, "30.00"},
                                                             {5, "VENDOR " + std::to_string(i % 89)},
                                                             {6, "2 HIGH STREET"},
                                                             {8, "SPRINGFIELD"},
                                                             {12, "DELIVERED"}});
    double n = 0;
    if (DbWriteRecord(TableHandle(table), n, record) != 0) return false;
    if (year == kArchivedYear) moved_records.push_back(record);
  }
  CloseAllTables();
  for (int table : {kAcquisitions, kDisposals, kJobUsage, kPhysicalInventories})
    if (ReindexTable(table) != 0) return false;
  // The archive tables exist beforehand, as after a first archive run.
  for (int table : {kArchivedAcquisitions, kArchivedDisposals, kArchivedJobUsage, kArchivedInventories})
    if (OpenTable(table) != 0) return false;
  CloseAllTables();
  return true;
}

// The floor: the moved records appended to one file, one write each, and
// synced once.
double WriteRaw(const std::vector<std::string>& records) {
  auto start = Clock::now();
  int fd = ::open("RAW.BIN", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (const std::string& r : records)
    if (::write(fd, r.data(), r.size()) != ssize_t(r.size())) std::perror("write");
  ::fsync(fd);
  ::close(fd);
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  long transactions = argc > 1 ? std::atol(argv[1]) : 1000000;
  if (argc > 2) SetMoveBatchSize(std::size_t(std::atol(argv[2])));
  fs::path base = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path();
  fs::path dir = base / ("kelvo-bench-archive-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const char* name : {"KELVO.QSL", "KELVO.QFL", "KELVO.HLP"})
    fs::copy_file(fs::path(KELVO_SUPPORT_DIR) / name, dir / name, fs::copy_options::overwrite_existing);
  fs::current_path(dir);
  InitCatalogue();

  std::vector<std::string> moved;
  auto start = Clock::now();
  if (!FillShop(transactions, moved)) {
    std::fprintf(stderr, "could not fill the tables (error %d)\n", ErrorCode());
    return 1;
  }
  std::printf("%ld transactions written and indexed in %.1f s; year %d holds %zu and a count of each type\n",
              transactions, Seconds(start), kArchivedYear, moved.size());

  const std::string first = Date(kArchivedYear, 1, 1), last = Date(kArchivedYear, 12, 31);
  double cpu = CpuSeconds();
  double floor = WriteRaw(moved);
  double floor_cpu = CpuSeconds() - cpu;
  cpu = CpuSeconds();
  start = Clock::now();
  MoveRunResult archived = ArchiveRecords(first, last);
  double archive_wall = Seconds(start), archive_cpu = CpuSeconds() - cpu;
  cpu = CpuSeconds();
  start = Clock::now();
  MoveRunResult restored = RestoreRecords(first, last);
  double restore_wall = Seconds(start), restore_cpu = CpuSeconds() - cpu;

  std::printf("batch size %zu records\n", MoveBatchSize());
  // On a machine shared with other work the processor time tells the cost
  // better than the wall clock; both are given.
  std::printf("raw write of the moved records, synced: %.3f s (cpu %.3f s)\n", floor, floor_cpu);
  auto line = [&](const char* what, const MoveRunResult& run, double wall, double cpu_time) {
    std::printf("%s: %zu records moved, %.2f s (cpu %.2f s), %.1f x the floor (cpu %.1f x)%s\n", what, run.moved(),
                wall, cpu_time, wall / floor, cpu_time / floor_cpu, run.stopped ? " STOPPED" : "");
  };
  line("archive", archived, archive_wall, archive_cpu);
  line("restore", restored, restore_wall, restore_cpu);
  fs::current_path(base);
  fs::remove_all(dir);
  return archived.stopped || restored.stopped || archived.moved() != moved.size() + kTypes ? 1 : 0;
}
