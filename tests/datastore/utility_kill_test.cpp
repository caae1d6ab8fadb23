// Compress and reindex killed at random moments: no kill leaves the data
// unreachable, and the next start (leftover files recovered, indexes
// checked after the unclean end) brings back every live record with
// indexes that agree with the table, and no leftover file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>

#include "core/error_cell.h"
#include "datastore/compress.h"
#include "datastore/data_recovery.h"
#include "datastore/reindex.h"
#include "datastore/set_aside.h"
#include "store_fixture.h"

namespace kelvo::test {
namespace {

class UtilityKill : public StoreTest {
 protected:
  // The live records, in any order.
  static std::vector<std::string> LiveRecords() {
    RefTable t = ReadReferenceTable(TableFileName(kRefrigerants));
    EXPECT_EQ(t.error, "");
    std::vector<std::string> live;
    for (const std::string& r : t.records)
      if (r[0] != '*') live.push_back(r);
    std::sort(live.begin(), live.end());
    return live;
  }
  std::vector<std::string> Leftovers() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(data_dir_)) {
      std::string name = entry.path().filename().string();
      if (name.find(".OLD") != std::string::npos || name.back() == '$') names.push_back(name);
    }
    return names;
  }
};

TEST_F(UtilityKill, KilledCompressAndReindexRecoverAtNextStart) {
  ASSERT_EQ(OpenTable(kRefrigerants), 0);
  {
    BulkWork bulk;
    for (int n = 0; n < 3000; ++n) {
      AppendRecord(kRefrigerants, Rec(kRefrigerants, {{1, "R" + std::to_string(100000 + n * 7919 % 90000)},
                                                      {8, n % 3 == 0 ? "Y" : "N"}}));
      ASSERT_EQ(ErrorCode(), 0) << n;
      if (n % 5 == 0) {
        DeleteRecord(kRefrigerants, ReadCurrent(kRefrigerants));
        ASSERT_EQ(ErrorCode(), 0);
      }
    }
  }
  CloseAllTables();
  const std::vector<std::string> expected = LiveRecords();
  ASSERT_EQ(expected.size(), 2400u);
  RecoverDataFiles();  // this "run" begins: the marker is set

  std::mt19937 rng(31);
  for (int kind = 0; kind < 2; ++kind) {
    auto run = [kind] { return kind == 0 ? CompressTable(kRefrigerants) : ReindexTable(kRefrigerants); };
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(run(), 0);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    for (int round = 0; round < 12; ++round) {
      const std::string context = std::string(kind == 0 ? "compress" : "reindex") + " round " + std::to_string(round);
      pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) ::_exit(run() == 0 ? 0 : 1);
      ::usleep(useconds_t(rng() % std::uint64_t(took.count() * 12 / 10 + 1)));
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
      // The next start.
      InitCatalogue();
      RecoverDataFiles();
      EXPECT_EQ(Leftovers(), std::vector<std::string>()) << context;
      EXPECT_EQ(LiveRecords(), expected) << context;
      bool agrees = false;
      EXPECT_EQ(TableAgreesWithIndexes(kRefrigerants, agrees), 0) << context;
      EXPECT_TRUE(agrees) << context;
      ASSERT_EQ(OpenTable(kRefrigerants), 0) << context;
      ExpectIndexesAgree(kRefrigerants);
      CloseAllTables();
    }
  }
}

// Leftovers of every kind, as an interrupted run of this or an earlier
// version leaves them, are recovered in the direction that loses nothing.
TEST_F(UtilityKill, LeftoverFilesRecoveredWithoutLoss) {
  ASSERT_EQ(OpenTable(kVendors), 0);
  for (int n = 0; n < 20; ++n) AppendRecord(kVendors, Rec(kVendors, {{1, "V" + std::to_string(n)}}));
  CloseAllTables();
  const std::string table = TableFileName(kVendors), index = IndexFileName(kVendors, 1);
  auto copy = [](const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  };
  const std::string saved_table = Slurp(table);
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      // An earlier version's compress: everything set aside, a partial new table in place.
      {"old-style compress",
       [&] {
         copy(table, OldFileName(table));
         copy(index, OldFileName(index));
         std::filesystem::resize_file(table, 400);
         std::filesystem::remove(index);
       }},
      // An earlier version's reindex: the indexes set aside, an empty one in place.
      {"old-style reindex",
       [&] {
         copy(index, OldFileName(index));
         std::filesystem::resize_file(index, 1024);
       }},
      // Killed while the new files were built: they are incomplete.
      {"temporary files",
       [&] {
         copy(table, TemporaryFileName(table));
         std::filesystem::resize_file(TemporaryFileName(table), 300);
         copy(index, TemporaryFileName(index));
       }},
      // Killed after the old table was set aside: the new files are complete.
      {"past the commit point",
       [&] {
         copy(table, TemporaryFileName(table));
         copy(index, TemporaryFileName(index));
         std::filesystem::rename(table, OldFileName(table));
       }},
      {"new table in place, old one not yet removed", [&] { copy(table, OldFileName(table)); }},
  };
  for (const Case& c : cases) {
    c.make();
    InitCatalogue();
    std::vector<std::string> lines = RecoverDataFiles();
    EXPECT_EQ(lines.size() >= 1, true) << c.what;
    EXPECT_EQ(Leftovers(), std::vector<std::string>()) << c.what;
    EXPECT_EQ(Slurp(table), saved_table) << c.what;
    bool agrees = false;
    EXPECT_EQ(TableAgreesWithIndexes(kVendors, agrees), 0) << c.what;
    EXPECT_TRUE(agrees) << c.what;
  }
}

}  // namespace
}  // namespace kelvo::test
