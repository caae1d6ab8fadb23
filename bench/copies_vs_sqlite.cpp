// Several copies of the program saving on one data directory at once,
// against SQLite doing the same in the same run. Each copy is a process
// that saves acquisitions (the record with its four index keys and the
// refrigerant's level moved, as one save); SQLite's processes run the same
// two statements as one transaction each (WAL mode, synchronous=FULL,
// BEGIN IMMEDIATE). Saves per second with 1, 2 and 4 copies; then a
// reader's latency (a refrigerant and a page of twenty acquisitions read
// between two "keys") alone and while another copy saves.
//
//   bench_copies_vs_sqlite [seconds per measure] [directory]
//
// Defaults 2 seconds; files go to a fresh directory under the given one
// (default the temporary directory) and are removed afterwards.
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/error_cell.h"
#include "datastore/catalogue.h"
#include "datastore/data_lock.h"
#include "datastore/db/dbase.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace kelvo;

// Five refrigerant types; a save or read picks one as its number modulo kTypeCount, so kTypeCount
// must stay equal to the array's length.
const char* kTypes[] = {"R-12", "R-22", "R-134A", "R-410A", "R-502"};
constexpr int kTypeCount = 5;
constexpr int kOnFile = 20000;  // acquisitions on file before the measures

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Exits at once with status 1, skipping destructors and exit handlers; in a forked copy this makes
// the parent's WIFEXITED/WEXITSTATUS check fail.
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s failed (error cell %d)\n", what, ErrorCode());
    std::_Exit(1);
  }
}

// A fixed date per number, always with a day from 1 to 28 so every month is valid. For example, i
// = 400 gives year 1990 + 1, month 1 + 14 % 12 = 3 and day 1 + 8, so "19910309".
std::string Date(long i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04ld%02ld%02ld", 1990 + (i / 336) % 30, 1 + (i / 28) % 12, 1 + i % 28);
  return buf;
}

// Amounts run from 1.00 to 90.00; i = 95 gives "6.00". The level rise in both save paths uses the
// same 1 + i % 90.
std::string Amount(long i) { return std::to_string(1 + i % 90) + ".00"; }

// ---- KELVO -----------------------------------------------------------------

// One save: the acquisition appended and its refrigerant's level moved.
void KelvoSave(long invoice) {
  const std::string type = kTypes[invoice % kTypeCount];
  // The appended acquisition and the updated refrigerant are completed by unit.Finish() at the
  // end, whose result is checked together with the error cell.
  SaveUnit unit;
  std::string record = BlankRecord(kAcquisitions);
  // "B" keeps saved invoices apart from the "A" invoices put on file by KelvoFill.
  SetRecordField(kAcquisitions, record, 1, "B" + std::to_string(invoice));
  SetRecordField(kAcquisitions, record, 2, Date(invoice));
  SetRecordField(kAcquisitions, record, 3, type);
  SetRecordField(kAcquisitions, record, 4, Amount(invoice));
  SetRecordField(kAcquisitions, record, 5, "Cold Supply");
  AppendRecord(kAcquisitions, record);
  SetIndex(kRefrigerants, 1);
  // Index 1 must be selected before the seek so that RecordWithField's key is looked up in the
  // refrigerant's type order.
  SeekRecord(kRefrigerants, RecordWithField(kRefrigerants, 1, type));
  std::string refrigerant = ReadCurrent(kRefrigerants);
  // The new level is the stored one plus the acquisition's amount; for example, 100.00 with
  // invoice 95 becomes 106.00.
  const double level = std::atof(RecordField(kRefrigerants, refrigerant, 10).c_str()) + 1 + invoice % 90;
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", level);
  SetRecordField(kRefrigerants, refrigerant, 10, text);
  UpdateRecord(kRefrigerants, refrigerant);
  Check(!IsError() && unit.Finish() == 0, "a save");
}

void KelvoOpen() {
  // "." is the directory the parent changed into before forking, so every copy joins the same data
  // files.
  Check(JoinDataDirectory(".", 10000), "joining the directory");
  InitCatalogue();
  Check(OpenTable(kRefrigerants) == 0 && OpenTable(kAcquisitions) == 0, "opening the tables");
}

void KelvoFill() {
  InitCatalogue();
  Check(OpenDataFiles() == 0, "creating the tables");
  for (const char* type : kTypes) {
    std::string record = BlankRecord(kRefrigerants);
    SetRecordField(kRefrigerants, record, 1, type);
    SetRecordField(kRefrigerants, record, 10, "100.00");
    AppendRecord(kRefrigerants, record);
  }
  {
    // The braces end the bulk work before the error check and CloseAllTables.
    BulkWork bulk;
    for (long i = 0; i < kOnFile; ++i) {
      std::string record = BlankRecord(kAcquisitions);
      SetRecordField(kAcquisitions, record, 1, "A" + std::to_string(i));
      SetRecordField(kAcquisitions, record, 2, Date(i));
      SetRecordField(kAcquisitions, record, 3, kTypes[i % kTypeCount]);
      SetRecordField(kAcquisitions, record, 4, Amount(i));
      AppendRecord(kAcquisitions, record);
    }
  }
  Check(!IsError(), "filling the tables");
  CloseAllTables();
}

// A page as a screen shows it: the refrigerant and twenty acquisitions
// from a place in invoice order.
void KelvoReadPage(long at) {
  DbReadBegin();
  SetIndex(kRefrigerants, 1);
  SeekRecord(kRefrigerants, RecordWithField(kRefrigerants, 1, kTypes[at % kTypeCount]));
  (void)ReadCurrent(kRefrigerants);
  SetIndex(kAcquisitions, 1);
  // at % kOnFile always names an invoice put on file. The page runs in invoice text order from
  // there, so "A10" comes before "A2".
  SeekRecord(kAcquisitions, RecordWithField(kAcquisitions, 1, "A" + std::to_string(at % kOnFile)));
  // The walk stops early on an error such as running off the end of the index.
  for (int i = 0; i < 20 && !IsError(); ++i) {
    (void)ReadCurrent(kAcquisitions);
    NextRecord(kAcquisitions);
  }
  // The error cell is cleared so that an early stop does not carry into the next page or a later
  // Check; DbReadEnd then closes the read even in that case.
  SetError(0);
  DbReadEnd();
}

// ---- SQLite, the same tables and indexes -----------------------------------

struct Lite {
  // Each process fills these on its own connection after the fork; the statements are prepared
  // once and reused through Step.
  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* insert = nullptr;
  sqlite3_stmt* level = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* read_refrigerant = nullptr;
  sqlite3_stmt* read_page = nullptr;
  sqlite3_stmt* begin_read = nullptr;

  void Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite: %s\n  in %s\n", message ? message : "?", sql);
      std::_Exit(1);
    }
  }
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    Check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK, sql);
    return s;
  }
  // Runs a statement to its end and discards any rows. The reset makes the statement usable again,
  // and its bindings stay until the next bind.
  static void Step(sqlite3_stmt* s) {
    int rc = 0;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    Check(rc == SQLITE_DONE, "sqlite step");
    sqlite3_reset(s);
  }
  void Open(const std::string& path) {
    Check(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "sqlite open");
    // A copy waits up to 60 s for another copy's lock instead of failing with SQLITE_BUSY, which
    // Step's Check would turn into an exit.
    sqlite3_busy_timeout(db, 60000);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
  }
  // Mirrors KelvoFill: the five refrigerants at 100 and kOnFile acquisitions, inserted in one
  // transaction.
  void Create() {
    Exec("CREATE TABLE refrigerants(type TEXT, level REAL)");
    Exec("CREATE UNIQUE INDEX kvinven1 ON refrigerants(type)");
    Exec(
        "CREATE TABLE acquisitions(invoice TEXT, date TEXT, type TEXT, amount REAL, vendor TEXT, address1 TEXT,"
        " address2 TEXT, city TEXT, state TEXT, zip TEXT, phone TEXT, comment1 TEXT, comment2 TEXT, comment3 TEXT)");
    Exec("CREATE UNIQUE INDEX acquisitions1 ON acquisitions(invoice, type)");
    Exec("CREATE INDEX acquisitions2 ON acquisitions(type, date)");
    Exec("CREATE INDEX acquisitions3 ON acquisitions(vendor, invoice, type)");
    Exec("CREATE INDEX acquisitions4 ON acquisitions(date, type)");
    Exec("BEGIN");
    for (const char* type : kTypes)
      Exec((std::string("INSERT INTO refrigerants VALUES('") + type + "', 100)").c_str());
    sqlite3_stmt* s = Prepare("INSERT INTO acquisitions(invoice, date, type, amount) VALUES(?1, ?2, ?3, ?4)");
    for (long i = 0; i < kOnFile; ++i) {
      const std::string invoice = "A" + std::to_string(i), date = Date(i), amount = Amount(i);
      sqlite3_bind_text(s, 1, invoice.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 2, date.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 3, kTypes[i % kTypeCount], -1, SQLITE_STATIC);
      sqlite3_bind_text(s, 4, amount.c_str(), -1, SQLITE_TRANSIENT);
      Step(s);
    }
    sqlite3_finalize(s);
    Exec("COMMIT");
  }
  // Must run after Open in the same process, because prepared statements belong to that
  // connection.
  void PrepareSaves() {
    // BEGIN IMMEDIATE takes the write lock before the insert, so two copies never both hold a read
    // transaction and then wait on each other to write.
    begin = Prepare("BEGIN IMMEDIATE");
    insert = Prepare("INSERT INTO acquisitions(invoice, date, type, amount, vendor) VALUES(?1, ?2, ?3, ?4, ?5)");
    level = Prepare("UPDATE refrigerants SET level = level + ?2 WHERE type = ?1");
    commit = Prepare("COMMIT");
    begin_read = Prepare("BEGIN");
    read_refrigerant = Prepare("SELECT * FROM refrigerants WHERE type = ?1");
    read_page = Prepare("SELECT * FROM acquisitions WHERE invoice >= ?1 ORDER BY invoice, type LIMIT 20");
  }
  // The same invoice, date, type, amount and level rise as KelvoSave, as one transaction.
  void Save(long invoice) {
    const std::string number = "B" + std::to_string(invoice), date = Date(invoice), amount = Amount(invoice);
    Step(begin);
    sqlite3_bind_text(insert, 1, number.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, date.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, kTypes[invoice % kTypeCount], -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 4, amount.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 5, "Cold Supply", -1, SQLITE_STATIC);
    Step(insert);
    sqlite3_bind_text(level, 1, kTypes[invoice % kTypeCount], -1, SQLITE_STATIC);
    sqlite3_bind_double(level, 2, double(1 + invoice % 90));
    Step(level);
    Step(commit);
  }
  // Both selects run inside one read transaction, which is ended by the commit statement prepared
  // for the saves.
  void ReadPage(long at) {
    const std::string invoice = "A" + std::to_string(at % kOnFile);
    Step(begin_read);
    sqlite3_bind_text(read_refrigerant, 1, kTypes[at % kTypeCount], -1, SQLITE_STATIC);
    Step(read_refrigerant);
    sqlite3_bind_text(read_page, 1, invoice.c_str(), -1, SQLITE_TRANSIENT);
    Step(read_page);
    Lite::Step(commit);
  }
};

// ---- Processes ---------------------------------------------------------------

struct Shared {
  // Written by the reader child just before it exits; the parent reads it only after waitpid.
  double latency[3] = {};  // the reader's median, 99th percentile and largest, ms
  std::atomic<long> saves{0};
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::atomic<bool> stop{false};
};

// Runs copies processes, each opening with open() and saving with save()
// until told to stop after the given seconds; saves per second.
template <class Open, class Save>
double SavesPerSecond(Shared* shared, int copies, double seconds, Open open, Save save) {
  // The same Shared object is reused by every measure, so its counters and flags start over here.
  shared->saves = 0;
  shared->ready = 0;
  shared->go = false;
  shared->stop = false;
  std::vector<pid_t> pids;
  for (int c = 0; c < copies; ++c) {
    pid_t pid = ::fork();
    if (pid == 0) {
      open();
      ++shared->ready;
      while (!shared->go) ::usleep(100);
      for (long n = 0; !shared->stop; ++n) {
        // Each process numbers its invoices from its pid times a million; for example, pid 4321
        // saves 4321000000, 4321000001 and so on.
        save(long(::getpid()) * 1000000L + n);
        ++shared->saves;
      }
      std::_Exit(0);
    }
    pids.push_back(pid);
  }
  while (shared->ready < copies) ::usleep(1000);
  const long before = shared->saves;
  auto start = Clock::now();
  shared->go = true;
  ::usleep(useconds_t(seconds * 1e6));
  // The count is taken before stop is set, so saves finishing after the measured span are not
  // counted.
  const long done = shared->saves - before;
  const double elapsed = Seconds(start);
  shared->stop = true;
  for (pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Any copy that ended through Check, or ended abnormally, ends the whole run.
    Check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "a saving copy");
  }
  // The rate of all copies together; for example, 3000 saves in 2.0 s gives 1500.
  return double(done) / elapsed;
}

struct Latency {
  double median_ms = 0, p99_ms = 0, max_ms = 0;
};

// Sorts the samples, then takes the middle, the 99th-percentile place and the last; for example,
// 1000 samples give ms[500], ms[990] and ms[999]. No samples give all zeros.
Latency Summarize(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return {};
  return {ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back()};
}

// A reader's page latency over the given seconds, with writers saving
// beside it (0 or 1). Every copy is a process of its own.
template <class Open, class Save, class Read>
Latency ReaderLatency(Shared* shared, int writers, double seconds, Open open, Save save, Read read) {
  // Unlike SavesPerSecond, there is no start signal here: writers save as soon as they have
  // opened, beside the reader.
  shared->stop = false;
  std::vector<pid_t> pids;
  for (int c = 0; c < writers; ++c) {
    pid_t pid = ::fork();
    if (pid == 0) {
      open();
      for (long n = 0; !shared->stop; ++n) save(long(::getpid()) * 1000000L + n);
      std::_Exit(0);
    }
    pids.push_back(pid);
  }
  pid_t reader = ::fork();
  if (reader == 0) {
    open();
    std::vector<double> ms;
    auto start = Clock::now();
    for (long n = 0; Seconds(start) < seconds; ++n) {
      auto t = Clock::now();
      // Spreads reads over the table; for example, n = 3 gives 23757, so invoice "A3757" and type
      // kTypes[2].
      read(n * 7919);
      ms.push_back(Seconds(t) * 1e3);
    }
    const Latency l = Summarize(ms);
    shared->latency[0] = l.median_ms;
    shared->latency[1] = l.p99_ms;
    shared->latency[2] = l.max_ms;
    std::_Exit(0);
  }
  ::waitpid(reader, nullptr, 0);
  shared->stop = true;
  for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);
  return {shared->latency[0], shared->latency[1], shared->latency[2]};
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  const fs::path base = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
  const fs::path dir = base / ("kelvo-bench-copies-" + std::to_string(::getpid()));
  // The engine's files and support files go in "kelvo"; the SQLite file sits beside that
  // directory.
  fs::create_directories(dir / "kelvo");
  for (const char* name : {"KELVO.QSL", "KELVO.QFL", "KELVO.HLP"})
    fs::copy_file(fs::path(KELVO_SUPPORT_DIR) / name, dir / "kelvo" / name, fs::copy_options::overwrite_existing);
  // KelvoFill and every forked copy work relative to this directory.
  fs::current_path(dir / "kelvo");
  KelvoFill();
  const std::string lite_path = (dir / "lite.db").string();
  {
    Lite lite;
    lite.Open(lite_path);
    lite.Create();
    // The filling connection is closed before any fork; each child opens its own.
    sqlite3_close(lite.db);
  }
  auto* shared = static_cast<Shared*>(
      ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  // The atomics are constructed in place in the shared mapping.
  new (shared) Shared();

  Lite lite;  // each process opens its own connection after the fork
  // After a fork, the captured reference names the child's own copy of lite.
  auto lite_open = [&] {
    lite.Open(lite_path);
    lite.PrepareSaves();
  };
  std::printf("%.1f s per measure; %d acquisitions on file; saves per second (all copies together)\n", seconds,
              kOnFile);
  std::printf("%8s %12s %12s %8s\n", "copies", "KELVO", "SQLite", "ratio");
  // Both engines keep appending to the same data files across the measures, so later measures run
  // on larger tables.
  for (int copies : {1, 2, 4}) {
    const double kelvo = SavesPerSecond(shared, copies, seconds, KelvoOpen, KelvoSave);
    const double sqlite = SavesPerSecond(shared, copies, seconds, lite_open, [&](long n) { lite.Save(n); });
    // The ratio is SQLite's rate over the engine's rate, so a value above 1 means SQLite saved
    // faster.
    std::printf("%8d %12.0f %12.0f %7.2fx\n", copies, kelvo, sqlite, sqlite / kelvo);
  }
  std::printf("reader's page latency (ms: median / 99th percentile / largest)\n");
  for (int writers : {0, 1}) {
    const Latency k =
        ReaderLatency(shared, writers, seconds, KelvoOpen, KelvoSave, [](long at) { KelvoReadPage(at); });
    const Latency l = ReaderLatency(shared, writers, seconds, lite_open, [&](long n) { lite.Save(n); },
                                    [&](long at) { lite.ReadPage(at); });
    std::printf("  %s: KELVO %.3f / %.3f / %.2f   SQLite %.3f / %.3f / %.2f\n",
                writers == 0 ? "alone            " : "beside one saving", k.median_ms, k.p99_ms, k.max_ms,
                l.median_ms, l.p99_ms, l.max_ms);
  }
  // The process leaves the directory before removing it; the error_code overload keeps a failed
  // removal from throwing.
  fs::current_path(base);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
