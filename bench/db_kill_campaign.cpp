// The kill campaign for a bounded time: a workload of appends, updates and
// deletes through the engine, killed (SIGKILL) at random moments, checked
// with the independent reader and repaired as the start-up does. Reports
// kills made, operations acknowledged, acknowledged records lost (target
// 0) and repairs made; then the cost of a save with its syncs next to the
// same save without them, and through the save log (one sync).
//
//   bench_db_kill_campaign [seconds (default 60)] [most kills (default 1000)]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "datastore/db/dbase.h"
#include "support/db_kill_workload.h"
#include "support/dbase_reference.h"

using namespace kelvo;
using Clock = std::chrono::steady_clock;

namespace {

enum class Save { kUnsynced, kSynced, kLogged };

// One save as a user's F10 makes it: a record appended with its unique key
// and a level record of a second table rewritten; left unsynced, every
// file synced, or committed to the save log (one fdatasync).
double SaveMicroseconds(const std::string& dir, Save how, int saves) {
  int table = 0, index = 0, levels = 0, length = 10;
  DbCreate(table, dir + "/S.DBF", kDbReadWrite);
  DbDefineField(table, "ID", "C", 10, 0);
  DbDefineField(table, "NAME", "C", 30, 0);
  DbEndDefinition(table);
  DbIndexOpen(index, dir + "/S.NDX", kDbReadWrite, true, "ID", length, kDbIndexCreate);
  DbCreate(levels, dir + "/L.DBF", kDbReadWrite);
  DbDefineField(levels, "LEVEL", "N", 10, 0);
  DbEndDefinition(levels);
  double level_record = 0;
  DbWriteRecord(levels, level_record, "          0");
  DbSyncChanged();
  const std::string log = dir + "/S.LOG";
  std::mt19937 rng(1);
  auto start = Clock::now();
  for (int i = 0; i < saves; ++i) {
    char record[64], level[16];
    std::snprintf(record, sizeof record, " %010u%-30s", unsigned(rng()), "a refrigerant record");
    std::snprintf(level, sizeof level, " %10d", i);
    if (how == Save::kLogged && DbBeginLoggedSave(log) != 0) std::exit(1);
    DbBeginOperation();
    double n = 0;
    DbWriteRecord(table, n, record);
    DbKeyAdd(index, std::string(record + 1, 10), n);
    DbWriteRecord(levels, level_record, level);
    if (DbEndOperation() != 0) std::exit(1);
    if (how == Save::kSynced && DbSyncChanged() != 0) std::exit(1);
  }
  double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / saves;
  DbIndexClose(index);
  DbClose(table);
  DbClose(levels);
  DbCheckpoint();
  return us;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
  const long most = argc > 2 ? std::atol(argv[2]) : 1000;
  test::TempDir dir;
  test::KillCampaign campaign(dir.path(), 99);
  campaign.Prepare();
  std::mt19937 rng(7);
  long kills = 0, repairs = 0, replays = 0, failures = 0;
  std::uint64_t acknowledged = 0, lost = 0;
  auto start = Clock::now();
  while (kills < most && std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
    test::KillRound r = campaign.Round(500 + rng() % 20000);
    ++kills;
    acknowledged += r.acknowledged;
    lost += r.lost;
    repairs += r.repaired ? 1 : 0;
    replays += r.replayed ? 1 : 0;
    if (!r.failure.empty()) {
      ++failures;
      std::printf("round %ld: %s\n", kills, r.failure.c_str());
    }
  }
  double took = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf(
      "kill campaign: %ld kills in %.1f s, %llu saves acknowledged, %llu acknowledged records lost, "
      "%ld starts replayed the save log, %ld rebuilt an index, %ld failed checks\n",
      kills, took, static_cast<unsigned long long>(acknowledged), static_cast<unsigned long long>(lost), replays,
      repairs, failures);

  test::TempDir saves;
  double unsynced = SaveMicroseconds(saves.path(), Save::kUnsynced, 2000);
  double synced = SaveMicroseconds(saves.path(), Save::kSynced, 200);
  double logged = SaveMicroseconds(saves.path(), Save::kLogged, 200);
  std::printf(
      "save (append + unique key, a level rewritten in a second table): %.1f us without syncs, "
      "%.1f us with every file synced (ratio %.1f), %.1f us through the save log (ratio %.2f to synced)\n",
      unsynced, synced, synced / unsynced, logged, logged / synced);
  return lost == 0 && failures == 0 ? 0 : 1;
}
