// Whole-table reindexes give, byte for byte, the index files that a bulk
// build from a plain key list gives: for keys from field lists and from a
// key function, in memory and through sorted runs, on tables of every
// shape the short sort codes must cope with.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "datastore/db/dbase.h"
#include "support/dbase_reference.h"

namespace kelvo {
namespace {

using test::TempDir;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Column {
  int width;
  // Text of the column in record i.
  std::string (*make)(std::uint32_t i, std::mt19937& rng);
};

std::string Digits(std::uint32_t i, std::mt19937&) { return std::to_string(i % 997); }
std::string MixedCase(std::uint32_t, std::mt19937& rng) {
  static const char* kWords[] = {"alpha", "Beta", "GAMMA", "delta", "Ab", "aB", "[x]", "`y`", "zz"};
  return kWords[rng() % 9];
}
std::string AnyBytes(std::uint32_t, std::mt19937& rng) {
  std::string s(12, ' ');
  for (char& c : s) c = char(rng() % 256);
  return s;
}
std::string Same(std::uint32_t, std::mt19937&) { return "SAME"; }
std::string Counter(std::uint32_t i, std::mt19937&) { return std::to_string(1000000 + i); }

const std::vector<Column> kColumns = {{6, Digits}, {8, MixedCase}, {12, AnyBytes}, {5, Same}, {8, Counter}};

struct KeyCase {
  std::vector<int> fields;  // column numbers from 1
  int key_length;           // longer pads, shorter cuts
  bool unique;
  bool upper;
};

const std::vector<KeyCase> kCases = {
    {{1, 2}, 14, false, true},   // few values, letters folded
    {{2, 1}, 14, false, false},  // letters kept as they are
    {{3, 1}, 18, false, true},   // every byte value: codes longer than a word
    {{4}, 5, false, true},       // one key for all records
    {{5, 4}, 13, true, true},    // unique
    {{2, 5}, 20, false, true},   // blank-padded beyond the fields
    {{1, 3}, 9, false, true},    // cut inside the second field
};

std::string KeyOf(const KeyCase& c, std::string_view record, const std::vector<int>& offsets) {
  std::string key;
  for (int f : c.fields) {
    key += record.substr(std::size_t(offsets[std::size_t(f - 1)]), std::size_t(kColumns[std::size_t(f - 1)].width));
  }
  if (c.upper) {
    for (char& ch : key) {
      if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    }
  }
  return key;
}

class Reindex : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(DbCloseAll(), 0); }

  void MakeTable(std::uint32_t records, int deleted_one_in) {
    ASSERT_EQ(DbCreate(table_, dir_.File("T.DBF")), 0);
    int offset = 1;
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
      ASSERT_EQ(DbDefineField(table_, "F" + std::to_string(c + 1), "C", kColumns[c].width, 0), 0);
      offsets_.push_back(offset);
      offset += kColumns[c].width;
    }
    ASSERT_EQ(DbEndDefinition(table_), 0);
    std::mt19937 rng(records);
    for (std::uint32_t i = 1; i <= records; ++i) {
      std::string record(std::size_t(offset), ' ');
      if (deleted_one_in > 0 && rng() % std::uint32_t(deleted_one_in) == 0) record[0] = '*';
      for (std::size_t c = 0; c < kColumns.size(); ++c) {
        std::string text = kColumns[c].make(i, rng);
        text.resize(std::size_t(kColumns[c].width), ' ');
        record.replace(std::size_t(offsets_[c]), text.size(), text);
      }
      double number = 0;
      ASSERT_EQ(DbWriteRecord(table_, number, record), 0);
      records_.push_back(record);
    }
  }

  // The expected file of each case: built from a plain key list.
  std::vector<std::string> Expected(std::vector<int>& results) {
    std::vector<std::string> files;
    for (std::size_t k = 0; k < kCases.size(); ++k) {
      const KeyCase& c = kCases[k];
      std::string path = dir_.File("E" + std::to_string(k) + ".NDX");
      int h = 0, length = c.key_length;
      EXPECT_EQ(DbIndexOpen(h, path, kDbReadWrite, c.unique, "K", length, kDbIndexCreate), 0);
      DbKeyList keys(c.key_length);
      for (std::size_t i = 0; i < records_.size(); ++i) {
        if (records_[i][0] == '*') continue;
        keys.Add(KeyOf(c, records_[i], offsets_), std::uint32_t(i + 1));
      }
      results.push_back(DbIndexBuild(h, keys));
      EXPECT_EQ(DbIndexClose(h), 0);
      files.push_back(FileBytes(path));
    }
    return files;
  }

  void CheckAllWays() {
    std::vector<int> expected_results;
    std::vector<std::string> expected = Expected(expected_results);
    int expected_rc = 0;
    for (int r : expected_results) {
      if (r != 0 && expected_rc == 0) expected_rc = r;
    }
    for (int variant = 0; variant < 4; ++variant) {
      SCOPED_TRACE(variant);
      std::vector<int> handles;
      std::vector<DbKeyFields> fields;
      for (std::size_t k = 0; k < kCases.size(); ++k) {
        int h = 0, length = kCases[k].key_length;
        ASSERT_EQ(DbIndexOpen(h, dir_.File("R" + std::to_string(k) + ".NDX"), kDbReadWrite, kCases[k].unique, "K",
                              length, kDbIndexCreate),
                  0);
        handles.push_back(h);
        fields.push_back(DbKeyFields{kCases[k].fields, kCases[k].upper});
      }
      DbSetSortMemory(variant % 2 == 0 ? std::size_t(48) << 20 : std::size_t(3000));
      int rc = variant < 2 ? DbReindex(table_, handles, fields, true)
                           : DbReindex(
                                 table_, handles,
                                 [&](std::size_t slot, std::string_view record, std::string& key) {
                                   key = KeyOf(kCases[slot], record, offsets_);
                                 },
                                 true);
      DbSetSortMemory(std::size_t(48) << 20);
      EXPECT_EQ(rc, expected_rc);
      for (std::size_t k = 0; k < kCases.size(); ++k) {
        ASSERT_EQ(DbIndexClose(handles[k]), 0);
        // A refused unique index is left empty, as the plain build leaves it.
        EXPECT_TRUE(FileBytes(dir_.File("R" + std::to_string(k) + ".NDX")) == expected[k]) << k;
      }
    }
  }

  TempDir dir_;
  int table_ = 0;
  std::vector<int> offsets_;
  std::vector<std::string> records_;
};

TEST_F(Reindex, EmptyAndSingleRecordTables) {
  MakeTable(0, 0);
  CheckAllWays();
  double number = 0;
  std::string record(40, 'a');
  record[0] = ' ';
  ASSERT_EQ(DbWriteRecord(table_, number, record), 0);
  records_.push_back(record);
  CheckAllWays();
}

TEST_F(Reindex, SmallTableWithDeletions) {
  MakeTable(3000, 4);
  CheckAllWays();
}

// Large enough for the table to be scanned in two halves at once.
TEST_F(Reindex, TableScannedInHalves) {
  MakeTable(50000, 10);
  CheckAllWays();
}

TEST_F(Reindex, UniqueIndexWithDuplicateKeysIsLeftEmpty) {
  MakeTable(2000, 0);
  std::string again = records_[500];
  double number = 0;
  ASSERT_EQ(DbWriteRecord(table_, number, again), 0);
  records_.push_back(again);
  CheckAllWays();
}

}  // namespace
}  // namespace kelvo
