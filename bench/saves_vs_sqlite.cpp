// The cost of a user's save against SQLite doing the same work, measured in
// the same run on the same disk. KELVO's saves go through the real
// acquisition screen (headless): an acquisition typed and saved with F10
// (the record, its four index keys, the refrigerant's level moved); a shown
// acquisition deleted with F4 (its keys, the level moved back); and a
// refrigerant type renamed as the refrigerant screen does it (the type's
// record, then every transaction naming it). SQLite, in WAL mode with
// synchronous=FULL (one fdatasync per commit), stores the same rows in
// tables with the same indexes and runs each save as one transaction. The
// two alternate save by save so that both meet the same load. Also the
// sync calls one KELVO save makes (target 1). KELVO saves as the program
// does, joined to the directory shared by its copies.
//
//   bench_saves_vs_sqlite [transactions on file] [saves of each kind] [directory] [kind]
//
// kind: acquisition, delete or rename, to measure (and profile) that one
// alone.
// Defaults 20000 and 40; files go to a fresh directory under the given one
// (default the temporary directory) and are removed afterwards.
#include <sqlite3.h>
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
#include "core/file_access.h"
#include "datastore/catalogue.h"
#include "datastore/data_lock.h"
#include "datastore/db/dbase.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "datastore/reindex.h"
#include "formdata/support_files.h"
#include "inventory/acquisitions.h"
#include "inventory/refrigerants.h"
#include "platform/headless_console.h"
#include "screen/input.h"
#include "screen/toolbox_state.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace kelvo;

// Wall time since `since` on the steady clock, in seconds.
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Sorts a copy, so the caller's order is kept. For an even count it takes the upper middle: {1, 2,
// 3, 4} gives 3. Empty gives 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Any failed step ends the process with status 1 and prints the engine's error cell, so no timing
// is ever taken on a half-built shop.
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s failed (error cell %d)\n", what, ErrorCode());
    std::exit(1);
  }
}

// Counts the calls that reach the disk.
class SyncCounter : public FileAccess {
 public:
  // The counts grow for as long as this object is installed through SetFileAccess; main zeroes
  // them before each counted batch of four saves.
  int syncs = 0, reads = 0, writes = 0;
  // Sync and DataSync both count as syncs. Each override counts, then forwards to FileAccess, so
  // the disk work itself is unchanged.
  int Sync(int fd) override { return ++syncs, FileAccess::Sync(fd); }
  int DataSync(int fd) override { return ++syncs, FileAccess::DataSync(fd); }
  ssize_t Read(int fd, void* buffer, std::size_t n, off_t offset) override {
    return ++reads, FileAccess::Read(fd, buffer, n, offset);
  }
  ssize_t Write(int fd, const void* buffer, std::size_t n, off_t offset) override {
    return ++writes, FileAccess::Write(fd, buffer, n, offset);
  }
};

// The five ordinary types. Transactions after the first kRenamedCopies take kTypes[i % 5].
const char* kTypes[] = {"R-12", "R-22", "R-134A", "R-410A", "R-502"};
// The type renamed back and forth: a few transactions name it.
const char* kRenamed[] = {"R-404A", "R-404B"};
// The first 10 acquisitions, disposals and job usages name kRenamed[0] (if the counts allow), so a
// rename touches about 30 transactions besides the type's own records.
constexpr int kRenamedCopies = 10;

// YYYYMMDD from an index, with months of 28 days and years of 336 days over 30 years: i = 0 gives
// 19900101, i = 29 gives 19900202, i = 336 gives 19910101.
std::string Date(long i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04ld%02ld%02ld", 1990 + (i / 336) % 30, 1 + (i / 28) % 12, 1 + i % 28);
  return buf;
}

// ---- SQLite, the same tables and indexes --------------------------------

class Sqlite {
 public:
  // Creates every table and index, so the path must name a new database; a second CREATE would
  // make Exec end the run. main passes a file in a fresh directory.
  explicit Sqlite(const std::string& path) {
    Check(sqlite3_open(path.c_str(), &db_) == SQLITE_OK, "sqlite open");
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    Exec(
        "CREATE TABLE refrigerants(type TEXT, chemname TEXT, refclass TEXT, refgroup TEXT, storage1 TEXT,"
        " storage2 TEXT, storage3 TEXT, vendor TEXT, vendphon TEXT, level REAL, comment1 TEXT, comment2 TEXT)");
    // Mirrors the engine's keys on the type table: a unique one on type, and one on vendor then
    // type.
    Exec("CREATE UNIQUE INDEX kvinven1 ON refrigerants(type)");
    Exec("CREATE INDEX kvinven2 ON refrigerants(vendor, type)");
    // Acquisitions and disposals share one column layout and four indexes, named after the table
    // plus 1 to 4.
    for (const char* t : {"acquisitions", "disposals"}) {
      Exec(std::string("CREATE TABLE ") + t +
           "(invoice TEXT, date TEXT, type TEXT, amount REAL, vendor TEXT, address1 TEXT, address2 TEXT,"
           " city TEXT, state TEXT, zip TEXT, phone TEXT, comment1 TEXT, comment2 TEXT, comment3 TEXT)");
      Exec(std::string("CREATE UNIQUE INDEX ") + t + "1 ON " + t + "(invoice, type)");
      Exec(std::string("CREATE INDEX ") + t + "2 ON " + t + "(type, date)");
      Exec(std::string("CREATE INDEX ") + t + "3 ON " + t + "(vendor, invoice, type)");
      Exec(std::string("CREATE INDEX ") + t + "4 ON " + t + "(date, type)");
    }
    Exec(
        "CREATE TABLE usage(invoice TEXT, date TEXT, tech TEXT, customer TEXT, address1 TEXT, address2 TEXT,"
        " city TEXT, state TEXT, zip TEXT, phone TEXT, type TEXT, reclaim REAL, expended REAL, netqty REAL)");
    Exec("CREATE UNIQUE INDEX usage1 ON usage(invoice, type)");
    Exec("CREATE INDEX usage2 ON usage(customer, invoice, type)");
    Exec("CREATE INDEX usage3 ON usage(type, date, invoice)");
    Exec("CREATE INDEX usage4 ON usage(date, type, invoice)");
    Exec("CREATE TABLE physinv(date TEXT, type TEXT, tech TEXT, invamt REAL, actual REAL, diff REAL)");
    Exec("CREATE UNIQUE INDEX physinv1 ON physinv(date, type)");
    Exec("CREATE UNIQUE INDEX physinv2 ON physinv(type, date)");
    Exec("CREATE INDEX physinv3 ON physinv(tech, type)");
  }
  // Each prepared statement is finalized before the close, because SQLite will not close a
  // connection that still has unfinalized statements.
  ~Sqlite() {
    for (auto* s : statements_) sqlite3_finalize(s);
    sqlite3_close(db_);
  }
  // Any SQL error ends the program with SQLite's message and the statement.
  void Exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite: %s\n  in %s\n", message ? message : "?", sql.c_str());
      std::exit(1);
    }
  }
  // The statement is kept for the destructor to finalize, so callers never finalize it themselves.
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    Check(sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) == SQLITE_OK, sql);
    statements_.push_back(s);
    return s;
  }
  // Binds texts (and numbers given as text) and runs a statement to its end.
  void Run(sqlite3_stmt* s, const std::vector<std::string>& values) {
    // Reset lets a statement that has already run be bound again. SQLite keeps the earlier
    // bindings, so every call binds all of its parameters. SQLITE_TRANSIENT makes SQLite copy each
    // text, so temporary strings may die after binding. REAL column affinity turns numeric text
    // such as "12.50" into numbers.
    sqlite3_reset(s);
    for (std::size_t i = 0; i < values.size(); ++i)
      sqlite3_bind_text(s, int(i + 1), values[i].c_str(), int(values[i].size()), SQLITE_TRANSIENT);
    int rc = 0;
    // Rows are stepped through and dropped. An end other than SQLITE_DONE, such as a unique index
    // violation, stops the bench.
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    Check(rc == SQLITE_DONE, "sqlite step");
  }

 private:
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> statements_;
};

}  // namespace

int main(int argc, char** argv) {
  // Arguments: transactions on file, saves of each kind, base directory; the fourth argument, a
  // kind, is read further down.
  const long count = argc > 1 ? std::atol(argv[1]) : 20000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 40;
  std::filesystem::path base = argc > 3 ? std::filesystem::path(argv[3]) : std::filesystem::temp_directory_path();
  std::string templ = (base / "kelvo-bench-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place in the string's own buffer.
  if (!mkdtemp(templ.data())) return 1;
  const std::filesystem::path dir = templ;
  // KELVO's files go in their own subfolder, which becomes the current directory. The SQLite file
  // sits one level up, on the same disk but outside the directory that is later joined.
  std::filesystem::create_directories(dir / "kelvo");
  std::filesystem::path exe_dir = std::filesystem::absolute(argv[0]).parent_path();
  const char* env = std::getenv("KELVO_SUPPORT_DIR");
  // The support files come from KELVO_SUPPORT_DIR, or else from the support folder beside the
  // executable's folder.
  SetSupportDirectory(env ? env : (exe_dir.parent_path() / "support").string());
  std::filesystem::current_path(dir / "kelvo");

  HeadlessConsole console;
  SetActiveConsole(&console);
  ResetToolboxState();
  InitCatalogue();
  Check(OpenDataFiles() == 0, "creating the data files (support files?)");
  Sqlite lite((dir / "shop.sqlite").string());

  // The shop: six refrigerants; the transactions, 40 % acquisitions, 30 %
  // disposals, 30 % job usage; a few of them name the type renamed.
  auto start = Clock::now();
  // The inserts fill only the columns the KELVO fill sets; the other columns stay NULL.
  sqlite3_stmt* add_type = lite.Prepare("INSERT INTO refrigerants(type, level) VALUES(?, ?)");
  sqlite3_stmt* add_move[2] = {
      lite.Prepare("INSERT INTO acquisitions(invoice, date, type, amount, vendor) VALUES(?, ?, ?, ?, ?)"),
      lite.Prepare("INSERT INTO disposals(invoice, date, type, amount, vendor) VALUES(?, ?, ?, ?, ?)")};
  sqlite3_stmt* add_job =
      lite.Prepare("INSERT INTO usage(invoice, date, customer, type, netqty) VALUES(?, ?, ?, ?, ?)");
  sqlite3_stmt* add_count = lite.Prepare("INSERT INTO physinv(date, type, invamt, actual, diff) VALUES(?, ?, ?, ?, ?)");
  // The whole SQLite fill is one transaction, committed below.
  lite.Exec("BEGIN");
  std::vector<std::string> types(std::begin(kTypes), std::end(kTypes));
  types.push_back(kRenamed[0]);
  for (const std::string& type : types) {
    std::string r = BlankRecord(kRefrigerants);
    SetRecordField(kRefrigerants, r, 1, type);
    SetRecordField(kRefrigerants, r, 10, "  10000.00");
    AppendRecord(kRefrigerants, r);
    lite.Run(add_type, {type, "10000"});
  }
  // For 20000 this gives 8000 acquisitions, 6000 disposals and 6000 jobs. Remainders from integer
  // division go to jobs: 7 gives 2, 2 and 3.
  const long acquisitions = count * 4 / 10, disposals = count * 3 / 10, jobs = count - acquisitions - disposals;
  BulkWork bulk;
  for (int table : {kAcquisitions, kDisposals}) {
    const long n = table == kAcquisitions ? acquisitions : disposals;
    const char* prefix = table == kAcquisitions ? "A" : "D";
    std::string blank = BlankRecord(table);
    for (long i = 0; i < n; ++i) {
      // The first kRenamedCopies records of the table name the type that gets renamed.
      const std::string type = i < kRenamedCopies ? kRenamed[0] : kTypes[i % 5];
      const std::string invoice = prefix + std::to_string(i), vendor = "Vendor " + std::to_string(i % 97);
      std::string r = blank;
      SetRecordField(table, r, 1, invoice);
      SetRecordField(table, r, 2, Date(i));
      SetRecordField(table, r, 3, type);
      SetRecordField(table, r, 4, "     10.00");
      SetRecordField(table, r, 5, vendor);
      double number = 0;
      Check(DbWriteRecord(TableHandle(table), number, r) == 0, "filling");
      lite.Run(add_move[table == kAcquisitions ? 0 : 1], {invoice, Date(i), type, "10.00", vendor});
    }
  }
  std::string blank_job = BlankRecord(kJobUsage);
  for (long i = 0; i < jobs; ++i) {
    const std::string type = i < kRenamedCopies ? kRenamed[0] : kTypes[i % 5];
    const std::string invoice = "J" + std::to_string(i), customer = "Customer " + std::to_string(i % 211);
    std::string r = blank_job;
    SetRecordField(kJobUsage, r, 1, invoice);
    SetRecordField(kJobUsage, r, 2, Date(i));
    SetRecordField(kJobUsage, r, 4, customer);
    SetRecordField(kJobUsage, r, 11, type);
    SetRecordField(kJobUsage, r, 14, "     -2.50");
    double number = 0;
    Check(DbWriteRecord(TableHandle(kJobUsage), number, r) == 0, "filling");
    lite.Run(add_job, {invoice, Date(i), customer, type, "-2.50"});
  }
  // One physical inventory per type, the renamed type included, all dated 19900101. This keeps the
  // unique (date, type) and (type, date) indexes satisfied.
  for (const std::string& type : types) {
    std::string r = BlankRecord(kPhysicalInventories);
    SetRecordField(kPhysicalInventories, r, 1, "19900101");
    SetRecordField(kPhysicalInventories, r, 2, type);
    SetRecordField(kPhysicalInventories, r, 4, "  10000.00");
    SetRecordField(kPhysicalInventories, r, 5, "  10000.00");
    SetRecordField(kPhysicalInventories, r, 6, "      0.00");
    AppendRecord(kPhysicalInventories, r);
    lite.Run(add_count, {"19900101", type, "10000", "10000", "0"});
  }
  lite.Exec("COMMIT");
  Check(bulk.Finish() == 0, "syncing the shop");
  // The three tables filled through DbWriteRecord have their indexes built by ReindexTable.
  // Refrigerants and physical inventories went in through AppendRecord. All tables are closed
  // before and after.
  CloseAllTables();
  for (int table : {kAcquisitions, kDisposals, kJobUsage}) Check(ReindexTable(table) == 0, "indexing");
  CloseAllTables();
  // Saves as the program makes them: joined to the directory's copies
  // (the writer's turn, the read gate, the shared state).
  Check(JoinDataDirectory("."), "joining the directory");
  std::printf("saves against SQLite (WAL, synchronous=FULL): %ld transactions on file, set up in %.1f s\n", count,
              Seconds(start));

  // The timed acquisition reuses the insert prepared for the fill.
  sqlite3_stmt* insert = add_move[0];
  sqlite3_stmt* level_up = lite.Prepare("UPDATE refrigerants SET level = level + ? WHERE type = ?");
  // Takes the first row in (invoice, type) order. Each delete removes that row, so the next round
  // finds a different one.
  sqlite3_stmt* first_acquisition =
      lite.Prepare("SELECT rowid, type, amount FROM acquisitions ORDER BY invoice, type LIMIT 1");
  sqlite3_stmt* remove = lite.Prepare("DELETE FROM acquisitions WHERE rowid = ?");
  sqlite3_stmt* rename[5] = {lite.Prepare("UPDATE refrigerants SET type = ? WHERE type = ?"),
                             lite.Prepare("UPDATE acquisitions SET type = ? WHERE type = ?"),
                             lite.Prepare("UPDATE disposals SET type = ? WHERE type = ?"),
                             lite.Prepare("UPDATE usage SET type = ? WHERE type = ?"),
                             lite.Prepare("UPDATE physinv SET type = ? WHERE type = ?")};

  // KELVO's three saves.
  SyncCounter counter;
  // Read inside the scripted callbacks, so the counter is installed only during the extra saves
  // that main counts.
  bool counting = false;
  // Queues the keys that lead up to the save, then a callback that starts the clock (and installs
  // the counter) just before the save key, then one that takes the time and removes the seam once
  // the screen asks for its next key. After that come the closing keys. Only RunAcquisitions then
  // plays the whole script, which fills `took` through its reference.
  auto watched = [&](const std::function<void()>& keys_before, int save_key, const std::function<void()>& after,
                     double& took) {
    Clock::time_point t0;
    keys_before();
    console
        .Then([&] {
          if (counting) SetFileAccess(&counter);
          t0 = Clock::now();
        })
        .Key(save_key)
        .Then([&] {
          took = Seconds(t0);
          SetFileAccess(nullptr);
        });
    after();
    RunAcquisitions();
  };
  // Shared with lite_acquisition. KELVO's save takes the current number and increments it, so
  // SQLite's save inserts the next one. The first pair makes BENCH0 and BENCH1, and no invoice
  // repeats in the unique index.
  int invoice = 0;
  auto kelvo_acquisition = [&]() {
    double took = 0;
    std::string number = "BENCH" + std::to_string(invoice++);
    watched(
        [&] {
          // The acquisition's keys before F10: F1, invoice, Tab, date, type, Tab, amount. These
          // are the same values the SQLite insert uses.
          console.Key(key::kF1).Type(number).Key(key::kTab).Type("04012021");
          console.Type("R-22").Key(key::kTab).Type("12.50");
        },
        key::kF10, [&] { console.Key(key::kEsc); }, took);
    return took;
  };
  auto kelvo_delete = [&]() {
    double took = 0;
    // 'y' is the timed key, so the time covers answering the confirmation and the deletion it sets
    // off.
    watched([&] { console.Key(key::kF4); }, 'y', [&] { console.Key(key::kEsc); }, took);
    return took;
  };
  int renames = 0;
  auto kelvo_rename = [&]() {
    // The name flips each round, R-404A to R-404B and then back, so each rename finds the type
    // under the name the previous one left. SQLite keeps its own counter and flips in step.
    const std::string from = kRenamed[renames % 2], to = kRenamed[(renames + 1) % 2];
    ++renames;
    // The type's record is found and changed before the clock starts, so only the save is timed.
    // The tables are closed again afterwards, which is the state the setup leaves.
    Check(OpenDataFiles() == 0, "opening");
    SetIndex(kRefrigerants, 1);
    SeekRecord(kRefrigerants, RecordWithField(kRefrigerants, 1, from));
    std::string record = ReadCurrent(kRefrigerants);
    Check(!IsError(), "finding the type");
    SetRecordField(kRefrigerants, record, 1, to);
    if (counting) SetFileAccess(&counter);
    auto t0 = Clock::now();
    {
      // As the refrigerant screen saves a changed type.
      SaveUnit unit;
      UpdateRecord(kRefrigerants, record);
      RenameTypeInTransactions(from, to);
      Check(unit.Finish() == 0, "renaming");
    }
    double took = Seconds(t0);
    SetFileAccess(nullptr);
    CloseAllTables();
    return took;
  };

  // SQLite's.
  auto lite_acquisition = [&]() {
    auto t0 = Clock::now();
    lite.Exec("BEGIN");
    lite.Run(insert, {"BENCH" + std::to_string(invoice), "20210401", "R-22", "12.50", ""});
    lite.Run(level_up, {"12.50", "R-22"});
    lite.Exec("COMMIT");
    return Seconds(t0);
  };
  auto lite_delete = [&]() {
    auto t0 = Clock::now();
    lite.Exec("BEGIN");
    sqlite3_reset(first_acquisition);
    Check(sqlite3_step(first_acquisition) == SQLITE_ROW, "sqlite first acquisition");
    const std::string rowid = std::to_string(sqlite3_column_int64(first_acquisition, 0));
    const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(first_acquisition, 1));
    // The amount is negated as text, for example 10.0 to "-10.000000", so that level_up moves the
    // type's level back.
    const std::string amount = "-" + std::to_string(sqlite3_column_double(first_acquisition, 2));
    // Resetting ends the select's read before the delete, and lets it run again in the next round.
    sqlite3_reset(first_acquisition);
    lite.Run(remove, {rowid});
    lite.Run(level_up, {amount, type});
    lite.Exec("COMMIT");
    return Seconds(t0);
  };
  int lite_renames = 0;
  auto lite_rename = [&]() {
    const std::string from = kRenamed[lite_renames % 2], to = kRenamed[(lite_renames + 1) % 2];
    ++lite_renames;
    auto t0 = Clock::now();
    lite.Exec("BEGIN");
    // All five tables change in one transaction, type table and physical inventories included.
    for (sqlite3_stmt* s : rename) lite.Run(s, {to, from});
    lite.Exec("COMMIT");
    return Seconds(t0);
  };

  struct Kind {
    const char* name;
    std::function<double()> kelvo, sqlite;
    double target;
  };
  // The target ratio of KELVO to SQLite is printed beside the measured ratio and is not checked.
  const Kind kinds[] = {{"acquisition (F10)", kelvo_acquisition, lite_acquisition, 1.5},
                        {"delete (F4, Y)", kelvo_delete, lite_delete, 1.5},
                        {"rename across tables", kelvo_rename, lite_rename, 2.0}};
  std::printf("%-24s %10s %10s %7s %7s %22s\n", "save", "KELVO ms", "SQLite ms", "ratio", "target",
              "KELVO syncs/reads/writes");
  const std::string only = argc > 4 ? argv[4] : "";
  for (const Kind& k : kinds) {
    // rfind(only, 0) == 0 matches by prefix: "delete" selects "delete (F4, Y)", "rename" selects
    // "rename across tables".
    if (!only.empty() && std::string(k.name).rfind(only, 0) != 0) continue;
    std::vector<double> ours, theirs;
    // KELVO's saves and SQLite's take turns, one save each, so both meet the same load on the
    // machine.
    for (int i = 0; i < rounds; ++i) {
      ours.push_back(k.kelvo());
      theirs.push_back(k.sqlite());
    }
    // The syncs of a few more saves, counted apart (a counting seam takes
    // the engine off its mapped reads).
    counting = true;
    counter.syncs = counter.reads = counter.writes = 0;
    for (int i = 0; i < 4; ++i) k.kelvo();
    counting = false;
    // Medians are in seconds and printed in ms. A ratio above 1 means KELVO is slower.
    const double m = Median(ours), s = Median(theirs);
    std::printf("%-24s %10.3f %10.3f %7.2f %7.1f %8.1f %6.1f %6.1f\n", k.name, m * 1e3, s * 1e3, m / s, k.target,
                counter.syncs / 4.0, counter.reads / 4.0, counter.writes / 4.0);
  }
  // Closes the tables and detaches the console before it goes out of scope. Then leaves the
  // directory so that it can be removed.
  CloseAllTables();
  SetActiveConsole(nullptr);
  std::filesystem::current_path(base);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
