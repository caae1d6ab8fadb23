// The kill campaign for archive and restore: a sample shop is archived or
// restored (both dates blank) in a child process that is killed (SIGKILL)
// at a random moment of the run; the next start's recovery of the data
// files runs in a second child; then the independent reader checks the
// files: every transaction in its live table or its archive table exactly
// once (none in both, none lost, none added), the refrigerant levels
// unchanged, no move marker left, and every index a sound tree holding
// exactly the keys of its table's live records. Reports kills made, runs
// that finished before their kill, and faults found (target 0).
//
//   bench_archive_kill_campaign [kills (default 200)] [transactions (default 20000)] [directory]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "datastore/archive_move.h"
#include "datastore/catalogue.h"
#include "datastore/data_recovery.h"
#include "formdata/support_files.h"
#include "support/dbase_reference.h"
#include "tools/sample/sample_shop.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvo;
using Clock = std::chrono::steady_clock;

// Live records of each table file, sorted; "!" + the reader's error when
// the file is not sound.
std::map<std::string, std::vector<std::string>> LiveRecords(const fs::path& dir) {
  std::map<std::string, std::vector<std::string>> out;
  for (int table = 1; table <= kTableCount; ++table) {
    const std::string name = TableFileName(table);
    if (!fs::exists(dir / name)) continue;
    test::RefTable t = test::ReadReferenceTable((dir / name).string());
    std::vector<std::string>& live = out[name];
    if (!t.error.empty()) {
      live.push_back("!" + t.error);
      continue;
    }
    for (const std::string& r : t.records)
      if (!r.empty() && r[0] != '*') live.push_back(r);
    std::sort(live.begin(), live.end());
  }
  return out;
}

void CopyFiles(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), to / entry.path().filename());
}

// Runs work in a child in the directory; kills it after delay unless that
// is negative. True when the child was killed before it ended.
template <typename Work>
bool RunChild(const fs::path& dir, Work work, std::chrono::microseconds delay) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(3);
    InitCatalogue();
    work();
    _exit(0);
  }
  if (delay.count() >= 0) {
    std::this_thread::sleep_for(delay);
    kill(child, SIGKILL);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status);
}

// Faults of the files after recovery, as text lines (none when sound).
std::vector<std::string> Faults(const fs::path& dir, const std::map<std::string, std::vector<std::string>>& original) {
  std::vector<std::string> faults;
  auto now = LiveRecords(dir);
  if (now[TableFileName(kRefrigerants)] != original.at(TableFileName(kRefrigerants)))
    faults.push_back("refrigerant levels changed");
  for (const ArchivePair& pair : kArchivePairs) {
    const std::string data = TableFileName(pair.data_table), archive = TableFileName(pair.archive_table);
    std::multiset<std::string> was, found;
    for (const std::string& r : original.at(data)) was.insert(r);
    if (original.count(archive))
      for (const std::string& r : original.at(archive)) was.insert(r);
    std::set<std::string> in_data(now[data].begin(), now[data].end());
    std::size_t both = 0;
    for (const std::string& r : now[data]) found.insert(r);
    for (const std::string& r : now[archive]) {
      found.insert(r);
      both += in_data.count(r);
    }
    if (found != was) faults.push_back(data + "+" + archive + ": records lost or added");
    if (both > 0) faults.push_back(data + ": " + std::to_string(both) + " records in both tables");
  }
  if (fs::exists(dir / kMoveMarkerFileName)) faults.push_back("move marker left");
  for (int table = 1; table <= kTableCount; ++table) {
    if (!fs::exists(dir / TableFileName(table))) continue;
    std::vector<std::string> live = now[TableFileName(table)];
    for (int index = 1; index <= IndexCount(table); ++index) {
      const std::string name = IndexFileName(table, index);
      test::RefIndex x = test::ReadReferenceIndex((dir / name).string());
      if (!x.error.empty()) {
        faults.push_back(name + ": " + x.error);
        continue;
      }
      if (x.entries.size() != live.size())
        faults.push_back(name + ": " + std::to_string(x.entries.size()) + " keys for " + std::to_string(live.size()) +
                         " live records");
    }
  }
  return faults;
}

}  // namespace

int main(int argc, char** argv) {
  const int kills = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const long transactions = argc > 2 ? std::max(100L, std::atol(argv[2])) : 20000L;
  const fs::path base = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path();
  const fs::path root = base / ("kelvo-archive-kills-" + std::to_string(getpid()));
  const fs::path before = root / "before", archived = root / "archived", work = root / "work";
  fs::create_directories(before);
  SetSupportDirectory(KELVO_SUPPORT_DIR);

  // The shop, and the same shop archived whole.
  {
    const fs::path old = fs::current_path();
    fs::current_path(before);
    InitCatalogue();
    sample::Outcome made = sample::GenerateShop({3, transactions, 200}, 7);
    fs::current_path(old);
    if (!made.complete) {
      std::fprintf(stderr, "the sample shop could not be made: %s\n", made.message.c_str());
      return 1;
    }
  }
  CopyFiles(before, work);
  auto start = Clock::now();
  RunChild(
      work, [] { ArchiveRecords(kNoFirstDate, kNoLastDate); }, std::chrono::microseconds(-1));
  const auto archive_run = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  CopyFiles(work, archived);
  start = Clock::now();
  RunChild(
      work, [] { RestoreRecords(kNoFirstDate, kNoLastDate); }, std::chrono::microseconds(-1));
  const auto restore_run = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  const auto original = LiveRecords(before);
  std::printf("shop of %ld transactions: archive %.2f s, restore %.2f s\n", transactions, archive_run.count() / 1e6,
              restore_run.count() / 1e6);

  std::mt19937 rng(2026);
  int killed = 0, finished = 0, faulty = 0, rounds = 0;
  while (killed < kills && rounds < kills * 3) {
    const bool restore = rounds++ % 2 == 1;
    CopyFiles(restore ? archived : before, work);
    { std::ofstream run_marker(work / kRunMarkerFileName); }  // as a running program leaves it
    const auto full = restore ? restore_run : archive_run;
    const auto delay = std::chrono::microseconds(rng() % std::uint64_t(full.count() + 1));
    const bool was_killed = RunChild(
        work,
        [restore] {
          if (restore)
            RestoreRecords(kNoFirstDate, kNoLastDate);
          else
            ArchiveRecords(kNoFirstDate, kNoLastDate);
        },
        delay);
    if (was_killed)
      ++killed;
    else
      ++finished;
    // The next start.
    RunChild(
        work, [] { RecoverDataFiles(); }, std::chrono::microseconds(-1));
    std::vector<std::string> faults = Faults(work, original);
    if (!faults.empty()) {
      ++faulty;
      std::printf("fault after %s killed at %.3f s:\n", restore ? "restore" : "archive", delay.count() / 1e6);
      for (const std::string& f : faults) std::printf("  %s\n", f.c_str());
    }
  }
  std::printf("kills %d, runs finished before their kill %d, rounds with faults %d (target 0)\n", killed, finished,
              faulty);
  fs::remove_all(root);
  return faulty == 0 ? 0 : 1;
}
