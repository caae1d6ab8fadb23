// Randomized model test of the dBASE engine: thousands of appends, updates,
// deletions and seeks on a table with four indexes, done the way the record
// operations do them, each checked against an in-memory model; the files
// are checked at the end with the independent reader and against a bulk
// rebuild.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "datastore/db/dbase.h"
#include "support/dbase_reference.h"

namespace kelvo {
namespace {

using Entry = std::pair<std::string, std::uint32_t>;

// CODE C20, TYPE C4, DATE D8, NAME C40, AMT N8.2: record length 81. Wide
// keys give few entries per block and so deep trees.
struct Column {
  const char* name;
  const char* type;
  int width, decimals, offset;
};
constexpr Column kColumns[] = {{"CODE", "C", 20, 0, 1},
                               {"TYPE", "C", 4, 0, 21},
                               {"DATE", "D", 8, 0, 25},
                               {"NAME", "C", 40, 0, 33},
                               {"AMT", "N", 8, 2, 73}};
constexpr int kRecordLength = 81;
// Key columns (column numbers, 0-based) and unique flags; the unique
// index comes first, as in the catalogue.
const std::vector<std::vector<int>> kKeys = {{0, 1}, {1, 2, 3}, {2, 1}, {3}};
const bool kUnique[] = {true, false, false, false};

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string KeyOf(const std::string& record, std::size_t index) {
  std::string key;
  for (int column : kKeys[index]) {
    key += record.substr(std::size_t(kColumns[column].offset), std::size_t(kColumns[column].width));
  }
  return Upper(key);
}

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_cache_ = DbCacheBlocks();
    // A small cache, so blocks are evicted and read back all the time.
    ASSERT_EQ(DbSetCacheBlocks(64), 0);
    ASSERT_EQ(DbCreate(table_, dir_.File("M.DBF"), kDbReadWrite), 0);
    for (const Column& c : kColumns) {
      ASSERT_EQ(DbDefineField(table_, c.name, c.type, c.width, c.decimals), 0);
    }
    ASSERT_EQ(DbEndDefinition(table_), 0);
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      int length = 0;
      for (int column : kKeys[i]) length += kColumns[column].width;
      ASSERT_EQ(DbIndexOpen(index_[i], IndexFile(i), kDbReadWrite, kUnique[i], "EXPR", length, kDbIndexCreate), 0);
    }
  }
  void TearDown() override {
    DbCloseAll();
    DbSetCacheBlocks(saved_cache_);
  }
  std::string IndexFile(std::size_t i) const { return dir_.File("M" + std::to_string(i + 1) + ".NDX"); }

  std::string RandomRecord() {
    static const char* kTypes[] = {"R12", "r22", "R502", "R11"};
    static const char* kNames[] = {"ACME", "acme", "Beta Co", "ZEPHYR"};
    char code[24];
    std::snprintf(code, sizeof code, "%-20s", ("C" + std::to_string(rng_() % 900)).c_str());
    char date[9];
    std::snprintf(date, sizeof date, "2024%02u%02u", unsigned(rng_() % 12 + 1), unsigned(rng_() % 3 + 1));
    char amount[9];
    std::snprintf(amount, sizeof amount, "%8.2f", double(rng_() % 100000) / 100.0);
    std::string r = " " + std::string(code, 20);
    std::string type = kTypes[rng_() % 4];
    type.resize(4, ' ');
    std::string name = kNames[rng_() % 4];
    name.resize(40, ' ');
    r += type + date + name + amount;
    EXPECT_EQ(r.size(), std::size_t(kRecordLength));
    return r;
  }

  bool KeyTaken(std::size_t i, const std::string& key) const {
    auto it = model_[i].lower_bound({key, 0});
    return it != model_[i].end() && it->first == key;
  }

  void Append() {
    std::string record = RandomRecord();
    double n = 0;
    ASSERT_EQ(DbWriteRecord(table_, n, record), 0);
    auto number = std::uint32_t(n);
    ASSERT_EQ(number, records_.size() + 1);
    records_.push_back(record);
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      std::string key = KeyOf(record, i);
      int rc = DbKeyAdd(index_[i], key, n);
      if (kUnique[i] && KeyTaken(i, key)) {
        ASSERT_EQ(rc, dberr::kDuplicate);
        // The new record stays in the table, deleted, without keys.
        record[0] = '*';
        ASSERT_EQ(DbWriteRecord(table_, n, record), 0);
        records_.back() = record;
        for (std::size_t j = 0; j < i; ++j) {
          ASSERT_EQ(DbKeyDelete(index_[j], KeyOf(record, j), n), 0);
          model_[j].erase({KeyOf(record, j), number});
        }
        return;
      }
      ASSERT_EQ(rc, 0);
      model_[i].insert({key, number});
      CheckNeighbours(i, {key, number});
    }
  }

  std::uint32_t RandomLive() {
    if (model_[0].empty()) return 0;
    auto it = model_[0].begin();
    std::advance(it, long(rng_() % model_[0].size()));
    return it->second;
  }

  void Update() {
    std::uint32_t number = RandomLive();
    if (number == 0) return;
    std::string old_record = records_[number - 1];
    std::string record = RandomRecord();
    if (rng_() % 3 == 0) record.replace(1, 24, old_record.substr(1, 24));  // same unique key
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      std::string old_key = KeyOf(old_record, i), key = KeyOf(record, i);
      ASSERT_EQ(DbKeyDelete(index_[i], old_key, number), 0);
      model_[i].erase({old_key, number});
      int rc = DbKeyAdd(index_[i], key, number);
      if (kUnique[i] && KeyTaken(i, key)) {
        ASSERT_EQ(rc, dberr::kDuplicate);
        ASSERT_EQ(DbKeyAdd(index_[i], old_key, number), 0);
        model_[i].insert({old_key, number});
        return;  // refused: the record is not written
      }
      ASSERT_EQ(rc, 0);
      model_[i].insert({key, number});
      CheckNeighbours(i, {key, number});
    }
    double n = number;
    ASSERT_EQ(DbWriteRecord(table_, n, record), 0);
    records_[number - 1] = record;
  }

  void Delete() {
    std::uint32_t number = RandomLive();
    if (number == 0) return;
    std::string record = records_[number - 1];
    record[0] = '*';
    double n = number;
    ASSERT_EQ(DbWriteRecord(table_, n, record), 0);
    records_[number - 1] = record;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      Entry gone{KeyOf(record, i), number};
      ASSERT_EQ(DbKeyDelete(index_[i], gone.first, n), 0);
      model_[i].erase(gone);
      // From the place of the removed entry, next reaches its successor.
      auto after = model_[i].upper_bound(gone);
      double reached = 0;
      int rc = DbIndexMove(index_[i], "", reached, kMoveNext);
      if (after == model_[i].end()) {
        ASSERT_EQ(rc, dberr::kIndexEnd);
      } else {
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(reached, after->second);
      }
    }
  }

  void Seek() {
    std::size_t i = rng_() % kKeys.size();
    std::string probe;
    if (!model_[i].empty() && rng_() % 2 == 0) {
      auto it = model_[i].begin();
      std::advance(it, long(rng_() % model_[i].size()));
      probe = it->first.substr(0, std::size_t(rng_() % (it->first.size() + 1)));
    } else {
      probe = Upper(RandomRecord().substr(1 + rng_() % 60, rng_() % 8));
    }
    // The model's answer: first entry whose leading part is not below.
    auto it = std::find_if(model_[i].begin(), model_[i].end(),
                           [&](const Entry& e) { return e.first.compare(0, probe.size(), probe) >= 0; });
    double reached = 0;
    int rc = DbIndexMove(index_[i], probe, reached, kMoveNotBelow);
    if (it == model_[i].end()) {
      ASSERT_EQ(rc, dberr::kIndexEnd) << probe;
    } else {
      ASSERT_EQ(rc, 0) << probe;
      ASSERT_EQ(reached, it->second) << probe;
    }
    rc = DbIndexMove(index_[i], probe, reached, kMoveFind);
    bool match = it != model_[i].end() && it->first.compare(0, probe.size(), probe) == 0;
    if (match) {
      ASSERT_EQ(rc, 0);
      ASSERT_EQ(reached, it->second);
    } else {
      ASSERT_EQ(rc, model_[i].empty() ? dberr::kIndexEnd : dberr::kNoMatch) << probe;
    }
  }

  // The index position after an add is the new entry: next and previous
  // reach its neighbours in the model.
  void CheckNeighbours(std::size_t i, const Entry& at) {
    auto it = model_[i].find(at);
    double reached = 0;
    int rc = DbIndexMove(index_[i], "", reached, kMoveNext);
    auto next = std::next(it);
    if (next == model_[i].end()) {
      // At the end the position stays on the entry: previous goes before it.
      ASSERT_EQ(rc, dberr::kIndexEnd);
      rc = DbIndexMove(index_[i], "", reached, kMovePrevious);
      if (it == model_[i].begin()) {
        ASSERT_EQ(rc, dberr::kIndexEnd);
      } else {
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(reached, std::prev(it)->second);
      }
      return;
    }
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(reached, next->second);
    rc = DbIndexMove(index_[i], "", reached, kMovePrevious);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(reached, at.second);
  }

  // Every tree sound, balanced (the check fails for leaves at different
  // depths) and holding the model's number of entries.
  void CheckTrees() {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      DbIndexShape shape;
      ASSERT_EQ(DbIndexCheck(index_[i], shape), 0) << "index " << i + 1;
      ASSERT_EQ(shape.entries, model_[i].size()) << "index " << i + 1;
    }
  }

  void CheckAllWalks() {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      std::vector<std::uint32_t> expected, walked;
      for (const Entry& e : model_[i]) expected.push_back(e.second);
      double reached = 0;
      for (int rc = DbIndexMove(index_[i], "", reached, kMoveFirst); rc == 0;
           rc = DbIndexMove(index_[i], "", reached, kMoveNext)) {
        walked.push_back(std::uint32_t(reached));
        std::string record;
        ASSERT_EQ(DbReadRecord(table_, reached, record), 0);
        ASSERT_EQ(record[0], ' ');
      }
      ASSERT_EQ(walked, expected) << "index " << i + 1;
      // The same walk in batches of changing sizes, each record read with
      // its number.
      std::vector<std::uint32_t> batched, numbers;
      std::string bytes;
      int rc = DbIndexMove(index_[i], "", reached, kMoveFirst);
      if (rc == 0) batched.push_back(std::uint32_t(reached));
      while (rc == 0) {
        ASSERT_NO_FATAL_FAILURE(ReadOn(i, 1 + int(rng_() % 80), rc, numbers, bytes));
        batched.insert(batched.end(), numbers.begin(), numbers.end());
      }
      ASSERT_EQ(rc, dberr::kIndexEnd);
      ASSERT_EQ(batched, expected) << "index " << i + 1;
    }
  }

  // One batch of DbIndexReadNext: the records match their numbers.
  void ReadOn(std::size_t i, int most, int& rc, std::vector<std::uint32_t>& numbers, std::string& bytes) {
    rc = DbIndexReadNext(index_[i], table_, most, numbers, bytes);
    if (rc != 0) {
      ASSERT_TRUE(numbers.empty());
      return;
    }
    ASSERT_FALSE(numbers.empty());
    ASSERT_LE(numbers.size(), std::size_t(most));
    ASSERT_GE(bytes.size(), numbers.size() * kRecordLength);
    for (std::size_t k = 0; k < numbers.size(); ++k)
      ASSERT_EQ(bytes.substr(k * kRecordLength, kRecordLength), records_[numbers[k] - 1]);
  }

  // From a random place, a batch reaches the entries that follow in the
  // model, and a single step then the one after the batch.
  void WalkOn() {
    std::size_t i = rng_() % kKeys.size();
    if (model_[i].empty()) return;
    auto it = model_[i].begin();
    std::advance(it, long(rng_() % model_[i].size()));
    double reached = 0;
    ASSERT_EQ(DbIndexMove(index_[i], it->first, reached, kMoveNotBelow), 0);
    it = model_[i].lower_bound({it->first, 0});
    ASSERT_EQ(reached, it->second);
    int rc = 0;
    std::vector<std::uint32_t> numbers;
    std::string bytes;
    ASSERT_NO_FATAL_FAILURE(ReadOn(i, 1 + int(rng_() % 80), rc, numbers, bytes));
    for (std::uint32_t number : numbers) {
      ASSERT_NE(++it, model_[i].end());
      ASSERT_EQ(number, it->second);
    }
    if (rc == dberr::kIndexEnd) {
      ASSERT_EQ(++it, model_[i].end());
      return;
    }
    ASSERT_EQ(rc, 0);
    rc = DbIndexMove(index_[i], "", reached, kMoveNext);
    if (++it == model_[i].end()) {
      ASSERT_EQ(rc, dberr::kIndexEnd);
    } else {
      ASSERT_EQ(rc, 0);
      ASSERT_EQ(reached, it->second);
    }
  }

  // One change, as a user's save makes it when `logged_`: through the save
  // log, its end the commit point.
  template <typename Op>
  void Change(Op op) {
    if (logged_) {
      ASSERT_EQ(DbBeginLoggedSave(dir_.File("M.LOG")), 0);
      DbBeginOperation();
    }
    op();
    if (logged_) {
      ASSERT_EQ(DbEndOperation(), 0);
    }
  }

  // The files on disk as an independent reader sees them.
  void CheckFiles() {
    test::RefTable t = test::ReadReferenceTable(dir_.File("M.DBF"));
    ASSERT_EQ(t.error, "");
    ASSERT_EQ(t.records, records_);
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      test::RefIndex x = test::ReadReferenceIndex(IndexFile(i));
      ASSERT_EQ(x.error, "") << i;
      ASSERT_EQ(x.entries, std::vector<Entry>(model_[i].begin(), model_[i].end())) << i;
      EXPECT_EQ(x.unique, kUnique[i]);
    }
  }

  bool logged_ = false;
  test::TempDir dir_;
  std::mt19937 rng_{20240607};
  int table_ = 0;
  int index_[4] = {};
  std::vector<std::string> records_;
  std::set<Entry> model_[4];
  std::size_t saved_cache_ = 0;
};

// The same operations as saves through the save log: the files hold each
// save as soon as it returns, without a checkpoint, and still after one.
TEST_F(ModelTest, RandomLoggedSavesMatchModel) {
  logged_ = true;
  for (int step = 0; step < 3000; ++step) {
    unsigned op = rng_() % 100;
    if (op < 55) {
      ASSERT_NO_FATAL_FAILURE(Change([this] { Append(); })) << "step " << step;
    } else if (op < 65) {
      ASSERT_NO_FATAL_FAILURE(Change([this] { Update(); })) << "step " << step;
    } else if (op < 85) {
      ASSERT_NO_FATAL_FAILURE(Change([this] { Delete(); })) << "step " << step;
    } else if (op < 93) {
      ASSERT_NO_FATAL_FAILURE(Seek()) << "step " << step;
    } else {
      ASSERT_NO_FATAL_FAILURE(WalkOn()) << "step " << step;
    }
    if (step % 100 == 0) {
      ASSERT_NO_FATAL_FAILURE(CheckTrees()) << "step " << step;
      ASSERT_NO_FATAL_FAILURE(CheckAllWalks()) << "step " << step;
      ASSERT_EQ(DbFlushAll(), 0);
      ASSERT_NO_FATAL_FAILURE(CheckFiles()) << "step " << step;
    }
  }
  ASSERT_EQ(DbCloseAll(), 0);
  ASSERT_NO_FATAL_FAILURE(CheckFiles());
}

TEST_F(ModelTest, RandomOperationsMatchModel) {
  for (int step = 0; step < 6000; ++step) {
    unsigned op = rng_() % 100;
    if (op < 55) {
      ASSERT_NO_FATAL_FAILURE(Append()) << "step " << step;
    } else if (op < 65) {
      ASSERT_NO_FATAL_FAILURE(Update()) << "step " << step;
    } else if (op < 80) {
      ASSERT_NO_FATAL_FAILURE(Delete()) << "step " << step;
    } else if (op < 90) {
      ASSERT_NO_FATAL_FAILURE(Seek()) << "step " << step;
    } else {
      ASSERT_NO_FATAL_FAILURE(WalkOn()) << "step " << step;
    }
    ASSERT_NO_FATAL_FAILURE(CheckTrees()) << "step " << step;
    if (step % 250 == 0) {
      ASSERT_NO_FATAL_FAILURE(CheckAllWalks()) << "step " << step;
    }
  }
  // Deletions thin the trees down to a few entries and they grow again:
  // nodes give up children and take them from their neighbours, and the
  // tree loses and gains levels, every leaf staying at one depth.
  for (int step = 0; step < 3000; ++step) {
    unsigned op = rng_() % 100;
    const bool thinning = step < 2000;
    if (op < (thinning ? 15u : 70u)) {
      ASSERT_NO_FATAL_FAILURE(Append()) << "thinning step " << step;
    } else if (op < 90) {
      ASSERT_NO_FATAL_FAILURE(Delete()) << "thinning step " << step;
    } else {
      ASSERT_NO_FATAL_FAILURE(Seek()) << "thinning step " << step;
    }
    ASSERT_NO_FATAL_FAILURE(CheckTrees()) << "thinning step " << step;
    if (step % 250 == 0) {
      ASSERT_NO_FATAL_FAILURE(CheckAllWalks()) << "thinning step " << step;
    }
  }
  ASSERT_NO_FATAL_FAILURE(CheckAllWalks());
  ASSERT_EQ(DbCloseAll(), 0);

  // On disk: the table and every index as an independent reader sees them.
  ASSERT_NO_FATAL_FAILURE(CheckFiles());

  // Reopened, and rebuilt in bulk: the same entries.
  ASSERT_EQ(DbOpen(table_, dir_.File("M.DBF"), kDbReadWrite), 0);
  std::vector<int> handles;
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    int length = 0;
    ASSERT_EQ(DbIndexOpen(index_[i], IndexFile(i), kDbReadWrite, false, "", length, kDbIndexOpenExisting), 0);
    handles.push_back(index_[i]);
  }
  ASSERT_NO_FATAL_FAILURE(CheckAllWalks());
  // Keys sorted in memory, then in small runs merged from a scratch file.
  // Keys from a key function and from field lists.
  std::vector<DbKeyFields> key_fields;
  for (const auto& columns : kKeys) {
    DbKeyFields fields;
    for (int column : columns) fields.field_numbers.push_back(column + 1);
    key_fields.push_back(fields);
  }
  for (int variant = 0; variant < 4; ++variant) {
    DbSetSortMemory(variant % 2 == 0 ? std::size_t(48) << 20 : std::size_t(20000));
    int rc = variant < 2 ? DbReindex(
                               table_, handles,
                               [](std::size_t slot, std::string_view record, std::string& key) {
                                 key = KeyOf(std::string(record), slot);
                               },
                               true)
                         : DbReindex(table_, handles, key_fields, true);
    ASSERT_EQ(rc, 0) << variant;
    ASSERT_NO_FATAL_FAILURE(CheckAllWalks());
    ASSERT_EQ(DbFlushAll(), 0);
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      test::RefIndex x = test::ReadReferenceIndex(IndexFile(i));
      ASSERT_EQ(x.error, "") << i;
      ASSERT_EQ(x.entries, std::vector<Entry>(model_[i].begin(), model_[i].end())) << i;
    }
  }
  DbSetSortMemory(std::size_t(48) << 20);
  // No scratch file is left behind.
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 5u);
}

}  // namespace
}  // namespace kelvo
