// Speed of the dBASE engine on acquisition-shaped tables: appends with four
// indexes (keys rising, and keys in random order), seeks of random records'
// keys with the block cache cold and warm, a walk in index order, updates,
// deletions, a reindex and a compress-like rewrite (every append, update
// and delete one record operation, its index blocks written at its end), each beside the time to write the same table
// bytes sequentially with no index and synced to the disk (the physical floor), and the peak memory. The engine itself
// does not sync; the ratios say how far each step is from merely putting the table's bytes on the disk. The reindex is
// shown as is and with its index files synced afterwards, and beside its own floor too (the table read, and as many
// bytes as the index files hold written and synced), against which the target of 3 is judged.
//
//   bench_db_engine [largest record count] [directory] [reindex|random]
//
// With "reindex" only the floor and two reindexes of a table filled without
// indexes are measured; with "random" only the floor and the appends with
// random keys (the quick check, and the one to profile).
//
// Sizes 10^4, 10^5 and 10^6 up to the given largest (default 10^6). Files go
// to a fresh directory under the given one (default the temporary directory)
// and are removed afterwards.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "datastore/db/dbase.h"

#ifdef KELVO_BENCH_SQLITE
#include <sqlite3.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;
using kelvo::DbKeyList;

struct Column {
  const char* name;
  const char* type;
  int width, decimals;
};
// The acquisition columns: invoice, date, type, amount, vendor and its
// copied address, a comment. Record length 200.
constexpr Column kColumns[] = {{"INVOICE", "C", 10, 0}, {"DATE", "D", 8, 0},    {"TYPE", "C", 30, 0},
                               {"AMOUNT", "N", 10, 2},  {"VENDOR", "C", 30, 0}, {"ADDRESS", "C", 30, 0},
                               {"CITY", "C", 20, 0},    {"STATE", "C", 2, 0},   {"ZIP", "C", 9, 0},
                               {"PHONE", "C", 10, 0},   {"COMMENT", "C", 40, 0}};
constexpr int kColumnCount = sizeof kColumns / sizeof kColumns[0];
int g_offset[kColumnCount];
int g_record_length = 1;

// The catalogue's acquisition indexes: invoice+type (unique), type+date,
// vendor+invoice+type, date+type.
const std::vector<std::vector<int>> kKeyColumns = {{0, 2}, {2, 1}, {4, 0, 2}, {1, 2}};
const bool kUnique[] = {true, false, false, false};

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Processor time (user and system) of this process so far: on a machine
// shared with other work it shows the cost better than the wall clock.
double CpuSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return s(usage.ru_utime) + s(usage.ru_stime);
}

// Wall and processor time of one measured step.
struct Timer {
  Clock::time_point wall = Clock::now();
  double cpu = CpuSeconds();
};

struct Took {
  double wall = 0, cpu = 0;
  Took& operator+=(const Took& o) {
    wall += o.wall;
    cpu += o.cpu;
    return *this;
  }
};

Took Elapsed(const Timer& t) { return {Seconds(t.wall), CpuSeconds() - t.cpu}; }

long PeakRssKb() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void Check(int rc, const char* what) {
  if (rc != 0) {
    std::fprintf(stderr, "%s failed with code %d\n", what, rc);
    std::exit(1);
  }
}

const char* kTypes[] = {"R-11",   "R-12",   "R-13",   "R-22",   "R-23",   "R-113",   "R-114",  "R-123",
                        "R-124",  "R-134A", "R-401A", "R-401B", "R-402A", "R-402B",  "R-404A", "R-407A",
                        "R-407C", "R-408A", "R-409A", "R-410A", "R-414B", "R-416A",  "R-417A", "R-422D",
                        "R-500",  "R-502",  "R-503",  "R-507A", "R-508B", "R-1234YF"};

// Digits of v, right-aligned in width characters at p.
void PutNumber(char* p, int width, std::uint64_t v) {
  for (int i = width - 1; i >= 0; --i, v /= 10) p[i] = char('0' + v % 10);
}

void PutField(std::string& record, int column, std::string_view text) {
  std::size_t n = std::min<std::size_t>(text.size(), std::size_t(kColumns[column].width));
  std::memcpy(record.data() + g_offset[column], text.data(), n);
}

// Record i of a decade of acquisitions: invoices and dates rising, one of
// 30 types, one of 500 vendors.
void MakeRecord(std::uint64_t i, std::uint64_t total, std::mt19937& rng, std::string& r) {
  r.assign(std::size_t(g_record_length), ' ');
  char* p = r.data();
  p[g_offset[0]] = 'I';
  PutNumber(p + g_offset[0] + 1, 9, i);
  int day = int(i * 3650 / std::max<std::uint64_t>(total, 1));
  PutNumber(p + g_offset[1], 4, std::uint64_t(2015 + day / 365));
  PutNumber(p + g_offset[1] + 4, 2, std::uint64_t(std::min(day % 365 / 31 + 1, 12)));
  PutNumber(p + g_offset[1] + 6, 2, std::uint64_t(day % 31 % 28 + 1));
  PutField(r, 2, kTypes[rng() % 30]);
  PutNumber(p + g_offset[3], 7, rng() % 10000000);
  std::memmove(p + g_offset[3] + 8, p + g_offset[3] + 5, 2);
  p[g_offset[3] + 7] = '.';
  p[g_offset[3] + 5] = p[g_offset[3] + 6];
  p[g_offset[3] + 6] = p[g_offset[3] + 7];
  unsigned vendor = unsigned(rng() % 500);
  PutField(r, 4, "VENDOR 000 REFRIGERANT SUPPLY");
  PutNumber(p + g_offset[4] + 7, 3, vendor);
  PutField(r, 5, "0000 INDUSTRIAL PARKWAY");
  PutNumber(p + g_offset[5], 4, 1000 + vendor);
  PutField(r, 6, "SPRINGFIELD");
  PutField(r, 7, "IL");
  PutField(r, 8, "627010000");
  PutField(r, 9, "2175550100");
  PutField(r, 10, "CYLINDERS RECEIVED AND WEIGHED");
}

void KeyOf(std::string_view record, std::size_t index, std::string& key) {
  key.clear();
  for (int column : kKeyColumns[index]) {
    key.append(record.substr(std::size_t(g_offset[column]), std::size_t(kColumns[column].width)));
  }
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
}

int KeyLength(std::size_t index) {
  int n = 0;
  for (int column : kKeyColumns[index]) n += kColumns[column].width;
  return n;
}

struct OpenTable {
  int table = 0;
  int index[4] = {};
};

OpenTable CreateTable(const std::string& dir, const std::string& name) {
  OpenTable t;
  Check(kelvo::DbCreate(t.table, dir + "/" + name + ".DBF"), "create");
  for (const Column& c : kColumns) Check(kelvo::DbDefineField(t.table, c.name, c.type, c.width, c.decimals), "define");
  Check(kelvo::DbEndDefinition(t.table), "end definition");
  for (std::size_t i = 0; i < 4; ++i) {
    int length = KeyLength(i);
    Check(kelvo::DbIndexOpen(t.index[i], dir + "/" + name + std::to_string(i + 1) + ".NDX", kelvo::kDbReadWrite,
                             kUnique[i], "KEY", length, kelvo::kDbIndexCreate),
          "index create");
  }
  return t;
}

// One append as the record operations make it: the record and its four
// keys as one operation, whose index blocks are written at its end.
void Append(OpenTable& t, const std::string& record, std::string& key) {
  kelvo::DbBeginOperation();
  double number = 0;
  Check(kelvo::DbWriteRecord(t.table, number, record), "append");
  for (std::size_t x = 0; x < 4; ++x) {
    KeyOf(record, x, key);
    Check(kelvo::DbKeyAdd(t.index[x], key, number), "key add");
  }
  Check(kelvo::DbEndOperation(), "append written");
}

// Asks the system to forget a file's cached pages (a cold read next time).
void DropPages(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

void CloseTable(OpenTable& t) {
  for (int h : t.index) Check(kelvo::DbIndexClose(h), "index close");
  Check(kelvo::DbClose(t.table), "close");
}

void Report(const char* what, Took took, Took floor, std::uint64_t operations, const char* unit) {
  std::printf("  %-32s %8.3f s %6.1fx | cpu %8.3f s %6.1fx", what, took.wall, took.wall / floor.wall, took.cpu,
              took.cpu / std::max(floor.cpu, 1e-6));
  if (operations > 0) {
    if (std::strcmp(unit, "us") == 0) {
      std::printf(" | %8.2f us each", took.wall * 1e6 / double(operations));
    } else {
      std::printf(" | %9.0f %s", double(operations) / took.wall, unit);
    }
  }
  std::printf("\n");
}

// The four key field lists of the acquisition indexes.
std::vector<kelvo::DbKeyFields> KeyFields() {
  std::vector<kelvo::DbKeyFields> key_fields;
  for (const auto& columns : kKeyColumns) {
    kelvo::DbKeyFields fields;
    for (int column : columns) fields.field_numbers.push_back(column + 1);
    key_fields.push_back(fields);
  }
  return key_fields;
}

// The reindex's own floor: the bytes it reads and writes, moved in 1 MB
// sequential blocks with one sync. The table is read whole (from the
// system's cache, as the reindex finds it) and as many bytes as the four
// index files now hold are written to a new file and forced to the disk.
Took ReindexFloor(const std::string& dir) {
  std::uintmax_t index_bytes = 0;
  for (int i = 1; i <= 4; ++i) index_bytes += std::filesystem::file_size(dir + "/AQ" + std::to_string(i) + ".NDX");
  std::vector<char> block(1u << 20, 'k');
  Timer start;
  int in = ::open((dir + "/AQ.DBF").c_str(), O_RDONLY);
  if (in < 0) std::exit(1);
  while (::read(in, block.data(), block.size()) > 0) {
  }
  ::close(in);
  const std::string path = dir + "/FLOOR.NDX";
  int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) std::exit(1);
  for (std::uintmax_t left = index_bytes; left > 0;) {
    const std::size_t n = std::size_t(std::min<std::uintmax_t>(left, block.size()));
    if (::write(out, block.data(), n) != ssize_t(n)) std::exit(1);
    left -= n;
  }
  ::fdatasync(out);
  ::close(out);
  Took took = Elapsed(start);
  std::filesystem::remove(path);
  return took;
}

// One reindex of all four indexes from the table (the engine does not sync),
// then the same with the index files forced to the disk afterwards, each as
// a ratio to the table's floor; then the reindex beside its own floor (the
// bytes it reads and writes), against which the target of 3 is judged.
void MeasureReindex(const std::string& dir, const OpenTable& t, Took floor, std::uint64_t n) {
  std::vector<int> handles(std::begin(t.index), std::end(t.index));
  Timer start;
  Check(kelvo::DbReindex(t.table, handles, KeyFields(), true), "reindex");
  Took took = Elapsed(start);
  Report("reindex 4 indexes (bulk)", took, floor, n, "records/s");
  Timer sync_start;
  Check(kelvo::DbFlushAll(), "flush");
  for (int i = 1; i <= 4; ++i) {
    std::string path = dir + "/AQ" + std::to_string(i) + ".NDX";
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0 || ::fdatasync(fd) != 0) std::exit(1);
    ::close(fd);
  }
  Took synced = took;
  synced += Elapsed(sync_start);
  Report("  the same + sync of the indexes", synced, floor, 0, "");
  Took own = ReindexFloor(dir);
  std::printf("  %-32s %8.3f s        | cpu %8.3f s\n", "  its floor: read table, write", own.wall, own.cpu);
  std::printf("  %-32s %8.2f (table's floor: %.2f) | cpu %.2f s\n", "  reindex / its floor", took.wall / own.wall,
              took.wall / floor.wall, took.cpu);
  std::printf("  %-32s %8.2f (target <= 3.00: %s)\n", "  reindex+sync / its floor", synced.wall / own.wall,
              synced.wall <= 3 * own.wall ? "met" : "NOT met");
}

// Only the floor and a reindex of a table filled without indexes: the quick
// check of the bulk build.
void RunReindexOnly(const std::string& dir, std::uint64_t n, Took floor) {
  OpenTable t = CreateTable(dir, "AQ");
  std::mt19937 rng(42);
  std::string record;
  for (std::uint64_t i = 1; i <= n; ++i) {
    MakeRecord(i, n, rng, record);
    double number = 0;
    Check(kelvo::DbWriteRecord(t.table, number, record), "append");
  }
  const char* rounds_text = std::getenv("KELVO_BENCH_ROUNDS");  // more rounds for profiling
  const int rounds = rounds_text != nullptr ? std::max(1, std::atoi(rounds_text)) : 2;
  for (int round = 0; round < rounds; ++round) MeasureReindex(dir, t, floor, n);
  CloseTable(t);
  std::filesystem::remove(dir + "/AQ.DBF");
  for (int i = 1; i <= 4; ++i) std::filesystem::remove(dir + "/AQ" + std::to_string(i) + ".NDX");
}

#ifdef KELVO_BENCH_SQLITE
// SQLite inserting the same rows in the same order into a table with the
// same four indexes, in one transaction (WAL mode, synchronous=FULL, as a
// bulk load would run): the peer the random appends are measured against.
Took SqliteInserts(const std::string& dir, const std::vector<std::string>& records) {
  sqlite3* db = nullptr;
  const std::string path = dir + "/RK.sqlite";
  auto exec = [&](const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
      std::exit(1);
    }
  };
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::exit(1);
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=FULL");
  exec(
      "CREATE TABLE aq(invoice TEXT, date TEXT, type TEXT, amount TEXT, vendor TEXT, address TEXT, city TEXT,"
      " state TEXT, zip TEXT, phone TEXT, comment TEXT)");
  exec("CREATE UNIQUE INDEX aq1 ON aq(invoice, type)");
  exec("CREATE INDEX aq2 ON aq(type, date)");
  exec("CREATE INDEX aq3 ON aq(vendor, invoice, type)");
  exec("CREATE INDEX aq4 ON aq(date, type)");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO aq VALUES(?,?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
  Timer start;
  exec("BEGIN");
  for (const std::string& r : records) {
    sqlite3_reset(insert);
    for (int c = 0; c < kColumnCount; ++c)
      sqlite3_bind_text(insert, c + 1, r.data() + g_offset[c], kColumns[c].width, SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) std::exit(1);
  }
  exec("COMMIT");
  Took took = Elapsed(start);
  sqlite3_finalize(insert);
  sqlite3_close(db);
  std::filesystem::remove(path);
  std::filesystem::remove(path + "-wal");
  std::filesystem::remove(path + "-shm");
  return took;
}
#endif

// The appends with invoice numbers in random order: every index takes its
// keys at random places (each append one operation, written at its end);
// beside them, SQLite inserting the same rows where it is built in.
void AppendRandomKeys(const std::string& dir, std::uint64_t n, std::mt19937& rng, Took floor) {
  OpenTable r = CreateTable(dir, "RK");
  std::vector<std::uint32_t> order(n);
  for (std::uint64_t i = 0; i < n; ++i) order[i] = std::uint32_t(i + 1);
  std::shuffle(order.begin(), order.end(), rng);
  std::vector<std::string> records(n);
  for (std::uint64_t i = 0; i < n; ++i) MakeRecord(order[i], n, rng, records[i]);
  std::string key;
  Timer start;
  for (std::uint64_t i = 0; i < n; ++i) Append(r, records[i], key);
  Took ours = Elapsed(start);
  Report("append random keys + 4 key adds", ours, floor, n, "appends/s");
  CloseTable(r);
  std::filesystem::remove(dir + "/RK.DBF");
  for (int i = 1; i <= 4; ++i) std::filesystem::remove(dir + "/RK" + std::to_string(i) + ".NDX");
#ifdef KELVO_BENCH_SQLITE
  if (std::getenv("KELVO_BENCH_NO_PEER") != nullptr) return;  // ours alone (for profiling)
  Took theirs = SqliteInserts(dir, records);
  Report("SQLite: the same rows inserted", theirs, floor, n, "inserts/s");
  std::printf("  %-32s %8.2f (target >= 2.00: %s)\n", "  our rate / SQLite's", theirs.wall / ours.wall,
              theirs.wall >= 2 * ours.wall ? "met" : "NOT met");
#endif
}

enum class Only { kAll, kReindex, kRandom };

void RunSize(const std::string& dir, std::uint64_t n, Only only) {
  std::printf("\n%llu records (%d bytes each, 4 indexes, cache %zu KB)\n", static_cast<unsigned long long>(n),
              g_record_length, kelvo::DbCacheBlocks() / 2);
  std::mt19937 rng(42);
  std::vector<std::string> sample;  // a few records to seek later

  // Floor: the same table bytes written straight to a file, 1 MB at a
  // time, and forced to the disk; only the writes and the sync are timed.
  // The time of the writes alone (into the system's file cache) is shown
  // beside it.
  Took floor, cached;
  {
    std::mt19937 same(42);
    std::string path = dir + "/FLOOR.DBF";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string buffer(std::size_t(32 + 32 * kColumnCount + 1), '\0');
    std::string record;
    auto write_out = [&] {
      Timer start;
      if (::write(fd, buffer.data(), buffer.size()) != ssize_t(buffer.size())) std::exit(1);
      floor += Elapsed(start);
      buffer.clear();
    };
    for (std::uint64_t i = 1; i <= n; ++i) {
      MakeRecord(i, n, same, record);
      buffer += record;
      if (buffer.size() >= (1u << 20)) write_out();
    }
    buffer.push_back('\x1a');
    write_out();
    cached = floor;
    Timer start;
    ::fdatasync(fd);
    ::close(fd);
    floor += Elapsed(start);
    std::filesystem::remove(path);
  }
  std::printf("  %-32s %8.3f s        | cpu %8.3f s\n", "floor: sequential write + sync", floor.wall, floor.cpu);
  std::printf("  %-32s %8.3f s        | cpu %8.3f s\n", "  (the writes alone)", cached.wall, cached.cpu);

  if (only == Only::kReindex) {
    RunReindexOnly(dir, n, floor);
    return;
  }

  std::string key;
  std::string record;
  Timer start;
  if (only == Only::kRandom) {
    AppendRandomKeys(dir, n, rng, floor);
    return;
  }
  OpenTable t = CreateTable(dir, "AQ");
  start = Timer();
  for (std::uint64_t i = 1; i <= n; ++i) {
    MakeRecord(i, n, rng, record);
    Append(t, record, key);
    if (i % (n / 1000 + 1) == 0) sample.push_back(record);
  }
  Report("append + 4 key adds", Elapsed(start), floor, n, "appends/s");

  AppendRandomKeys(dir, n, rng, floor);
  start = Timer();
  Check(kelvo::DbFlushAll(), "flush");
  Report("flush all index blocks", Elapsed(start), floor, 0, "");

  // Seeks: exact finds of the keys of records picked at random from the
  // whole table, first with the block cache emptied (and the system asked
  // to drop the index files' pages), then again with the cache warm.
  const int seeks = int(std::min<std::uint64_t>(n, 100000));
  for (std::size_t x : {std::size_t(0), std::size_t(2)}) {
    std::vector<std::string> keys;
    for (int s = 0; s < seeks; ++s) {
      Check(kelvo::DbReadRecord(t.table, double(rng() % n + 1), record), "read");
      KeyOf(record, x, key);
      keys.push_back(key);
    }
    Check(kelvo::DbSetCacheBlocks(kelvo::DbCacheBlocks()), "cache emptied");
    for (int i = 1; i <= 4; ++i) DropPages(dir + "/AQ" + std::to_string(i) + ".NDX");
    for (const char* temperature : {"cold", "warm"}) {
      start = Timer();
      for (int s = 0; s < seeks; ++s) {
        double reached = 0;
        Check(kelvo::DbIndexMove(t.index[x], keys[std::size_t(s)], reached, kelvo::kMoveFind), "seek");
      }
      std::string what = std::string(x == 0 ? "seek invoice+type, " : "seek vendor+inv+type, ") + temperature;
      Report(what.c_str(), Elapsed(start), floor, seeks, "us");
    }
  }

  // A full walk in vendor order, reading every record (random table order).
  start = Timer();
  std::uint64_t walked = 0;
  double reached = 0;
  for (int rc = kelvo::DbIndexMove(t.index[2], "", reached, kelvo::kMoveFirst); rc == 0;
       rc = kelvo::DbIndexMove(t.index[2], "", reached, kelvo::kMoveNext)) {
    Check(kelvo::DbReadRecord(t.table, reached, record), "read");
    ++walked;
  }
  if (walked != n)
    std::fprintf(stderr, "walk reached %llu of %llu\n", (unsigned long long)walked, (unsigned long long)n);
  Report("walk vendor order, read records", Elapsed(start), floor, walked, "records/s");

  // Updates: a tenth of the records get a new type and amount; all four
  // keys are replaced as the record operations do.
  std::uint64_t changes = std::max<std::uint64_t>(1, n / 10);
  std::vector<double> picks;
  for (std::uint64_t k = 0; k < changes; ++k) picks.push_back(double(rng() % n + 1));
  std::sort(picks.begin(), picks.end());
  picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
  start = Timer();
  std::string old_key;
  for (double number : picks) {
    Check(kelvo::DbReadRecord(t.table, number, record), "read");
    std::string changed = record;
    PutField(changed, 2, "                              ");
    PutField(changed, 2, kTypes[rng() % 30]);
    PutNumber(changed.data() + g_offset[3], 6, rng() % 100000);
    bool refused = false;
    kelvo::DbBeginOperation();
    for (std::size_t x = 0; x < 4 && !refused; ++x) {
      KeyOf(record, x, old_key);
      KeyOf(changed, x, key);
      Check(kelvo::DbKeyDelete(t.index[x], old_key, number), "key delete");
      int rc = kelvo::DbKeyAdd(t.index[x], key, number);
      if (rc == kelvo::dberr::kDuplicate) {
        refused = true;
      } else {
        Check(rc, "key add");
      }
    }
    if (refused) {
      kelvo::DbAbortOperation();
      continue;
    }
    Check(kelvo::DbWriteRecord(t.table, number, changed), "rewrite");
    Check(kelvo::DbEndOperation(), "update written");
  }
  Report("update (4 keys replaced)", Elapsed(start), floor, picks.size(), "updates/s");

  // Deletions: another tenth marked deleted and taken out of every index.
  std::shuffle(picks.begin(), picks.end(), rng);
  picks.resize(picks.size() / 2);
  start = Timer();
  for (double number : picks) {
    Check(kelvo::DbReadRecord(t.table, number, record), "read");
    kelvo::DbBeginOperation();
    std::string marked = record;
    marked[0] = '*';
    Check(kelvo::DbWriteRecord(t.table, number, marked), "delete");
    for (std::size_t x = 0; x < 4; ++x) {
      KeyOf(record, x, key);
      Check(kelvo::DbKeyDelete(t.index[x], key, number), "key delete");
    }
    Check(kelvo::DbEndOperation(), "delete written");
  }
  Report("delete (4 keys removed)", Elapsed(start), floor, picks.size(), "deletes/s");

  // Reindex: all four indexes built in bulk from the table.
  MeasureReindex(dir, t, floor, n);

  // Compress-like rewrite: live records in invoice order into a new table
  // with four fresh indexes.
  OpenTable fresh = CreateTable(dir, "NEW");
  start = Timer();
  std::uint64_t copied = 0;
  for (int rc = kelvo::DbIndexMove(t.index[0], "", reached, kelvo::kMoveFirst); rc == 0;
       rc = kelvo::DbIndexMove(t.index[0], "", reached, kelvo::kMoveNext)) {
    Check(kelvo::DbReadRecord(t.table, reached, record), "read");
    Append(fresh, record, key);
    ++copied;
  }
  CloseTable(fresh);
  Report("compress-like rewrite", Elapsed(start), floor, copied, "records/s");
  CloseTable(t);

  std::uintmax_t index_bytes = 0;
  for (int i = 1; i <= 4; ++i) index_bytes += std::filesystem::file_size(dir + "/AQ" + std::to_string(i) + ".NDX");
  std::printf("  table %.1f MB, indexes %.1f MB, peak RSS so far %.1f MB\n",
              double(std::filesystem::file_size(dir + "/AQ.DBF")) / 1e6, double(index_bytes) / 1e6,
              double(PeakRssKb()) / 1024.0);
  for (const char* name : {"AQ", "NEW"}) {
    std::filesystem::remove(dir + "/" + name + ".DBF");
    for (int i = 1; i <= 4; ++i) std::filesystem::remove(dir + "/" + name + std::to_string(i) + ".NDX");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t largest = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  std::string base = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
  const std::string_view mode = argc > 3 ? argv[3] : "";
  const Only only = mode == "reindex" ? Only::kReindex : mode == "random" ? Only::kRandom : Only::kAll;
  std::string dir = base + "/kelvo-bench-XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  for (int i = 0; i < kColumnCount; ++i) {
    g_offset[i] = g_record_length;
    g_record_length += kColumns[i].width;
  }
  std::printf("dBASE engine benchmark in %s\n", dir.c_str());
  std::printf(
      "floor: the table's bytes (header, records, end mark) written to a new file in\n"
      "1 MB sequential writes, then fdatasync; only the writes and the sync are timed.\n"
      "Each ratio is a step's wall time / the floor's wall time (cpu: cpu / floor cpu).\n");
  // A smaller block cache (in blocks) shows at 10^5 records what 10^6 do
  // with the default one, in a tenth of the time (for profiling).
  if (const char* blocks = std::getenv("KELVO_BENCH_CACHE_BLOCKS"))
    Check(kelvo::DbSetCacheBlocks(std::strtoull(blocks, nullptr, 10)), "cache size");
  for (std::uint64_t n = 10000; n <= largest; n *= 10) RunSize(dir, n, only);
  std::filesystem::remove_all(dir);
  std::printf("\npeak RSS %.1f MB\n", double(PeakRssKb()) / 1024.0);
  return 0;
}
