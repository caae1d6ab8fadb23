// The .NDX half of the dBASE engine: moves, duplicates, deletion, splits
// and merges of nodes, bulk builds and damaged index files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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
using test::ReadReferenceIndex;
using test::TempDir;

// Blank-pads or cuts a key to the index key length, giving the form the reference reader reports;
// for example, Pad("R22", 6) gives "R22   ".
std::string Pad(std::string s, int n) {
  s.resize(std::size_t(n), ' ');
  return s;
}

// Owns one index handle, created fresh with the expression "KEYA+KEYB". Moves go through Move, so
// each walk and case sees both the code and the record reached. Reference flushes before the file
// is parsed by the independent reader.
class Index {
 public:
  // A failed create is only an expectation failure, so the test goes on and later steps report the
  // bad handle.
  Index(const std::string& path, int key_length, bool unique) : path_(path), length_(key_length) {
    EXPECT_EQ(DbIndexOpen(handle_, path, kDbReadWrite, unique, "KEYA+KEYB", length_, kDbIndexCreate), 0);
  }
  ~Index() {
    // handle_ is 0 between the close and the reopen in Reopen, so a failed reopen does not lead to
    // a second close here.
    if (handle_ != 0) DbIndexClose(handle_);
  }
  int handle() const { return handle_; }
  int Add(const std::string& key, double record) { return DbKeyAdd(handle_, key, record); }
  int Delete(const std::string& key, double record) { return DbKeyDelete(handle_, key, record); }
  // Result code and record reached.
  std::pair<int, double> Move(int code, const std::string& key = "") {
    // -1 stands for no record; the tests read it only when the result code is 0.
    double record = -1;
    int rc = DbIndexMove(handle_, key, record, code);
    return {rc, record};
  }
  // Records in order from first to last. The loop has no step bound, so it is used only on sound
  // files. Any ending code other than kIndexEnd fails the test.
  std::vector<double> WalkForward() {
    std::vector<double> out;
    auto [rc, rec] = Move(kMoveFirst);
    while (rc == 0) {
      out.push_back(rec);
      std::tie(rc, rec) = Move(kMoveNext);
    }
    EXPECT_EQ(rc, dberr::kIndexEnd);
    return out;
  }
  // Walks from last to first and reverses the list, so both walks can be compared with the same
  // expected vector.
  std::vector<double> WalkBackward() {
    std::vector<double> out;
    auto [rc, rec] = Move(kMoveLast);
    while (rc == 0) {
      out.push_back(rec);
      std::tie(rc, rec) = Move(kMovePrevious);
    }
    EXPECT_EQ(rc, dberr::kIndexEnd);
    std::reverse(out.begin(), out.end());
    return out;
  }
  void Reopen() {
    ASSERT_EQ(DbIndexClose(handle_), 0);
    handle_ = 0;
    // Unique flag and expression are passed as false and "". The file's own values stay in force,
    // as the open test shows.
    ASSERT_EQ(DbIndexOpen(handle_, path_, kDbReadWrite, false, "", length_, kDbIndexOpenExisting), 0);
  }
  test::RefIndex Reference() {
    // Flushes every open handle so that all blocks are on disk before the file is parsed.
    EXPECT_EQ(DbFlushAll(), 0);
    return ReadReferenceIndex(path_);
  }

 private:
  std::string path_;
  int length_;
  int handle_ = 0;
};

// Key length 6 gives 16-byte groups: a 4-byte child, a 4-byte record and 8 key bytes. After the
// 4-byte count, a 512-byte block holds (512-4)/16 = 31 groups. A fresh file has the header in
// block 0 and an empty root in block 1, so eof is 2.
TEST(DbIndex, EmptyIndexAnswers123) {
  TempDir dir;
  Index x(dir.File("E.NDX"), 6, true);
  for (int code : {kMoveFirst, kMoveLast, kMoveNext, kMovePrevious, kMoveFind, kMoveNotBelow}) {
    EXPECT_EQ(x.Move(code, "ABC").first, dberr::kIndexEnd) << code;
  }
  // Deleting a key that is absent is not an error.
  EXPECT_EQ(x.Delete("ABC", 1), 0);
  test::RefIndex r = x.Reference();
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.root, 1u);
  EXPECT_EQ(r.eof, 2u);
  EXPECT_EQ(r.key_length, 6);
  EXPECT_EQ(r.group_length, 16);
  EXPECT_EQ(r.keys_per_block, 31);
  EXPECT_TRUE(r.unique);
  EXPECT_EQ(r.expression, "KEYA+KEYB");
}

// Keys sort by bytes: "R12" < "R134A" < "R22" < "R502". The walk therefore gives records 1, 3, 2,
// 4, not the order they were added.
TEST(DbIndex, MovesOnUniqueIndex) {
  TempDir dir;
  Index x(dir.File("U.NDX"), 6, true);
  ASSERT_EQ(x.Add("R12", 1), 0);
  ASSERT_EQ(x.Add("R22", 2), 0);
  ASSERT_EQ(x.Add("R134A", 3), 0);
  ASSERT_EQ(x.Add("R502", 4), 0);
  EXPECT_EQ(x.Add("R22", 9), dberr::kDuplicate);
  // Trailing blanks do not make a key different, so "R22   " is the same key as "R22".
  EXPECT_EQ(x.Add("R22   ", 9), dberr::kDuplicate);
  EXPECT_EQ(x.WalkForward(), (std::vector<double>{1, 3, 2, 4}));
  EXPECT_EQ(x.WalkBackward(), (std::vector<double>{1, 3, 2, 4}));

  struct Case {
    int code;
    const char* key;
    int rc;
    double record;
  };
  // Find matches a key or a leading part of one. NotBelow goes to the first key that is not
  // smaller; for example, "R14" passes "R134A" because '3' < '4' and lands on "R22", which is
  // record 2.
  const Case cases[] = {
      {kMoveFind, "R22", 0, 2},     // whole key
      {kMoveFind, "R22   ", 0, 2},  // blank padded
      {kMoveFind, "R13", 0, 3},     // leading part of a key
      {kMoveFind, "R2", 0, 2},
      {kMoveFind, "R1345", dberr::kNoMatch, -1},
      {kMoveFind, "R9", dberr::kNoMatch, -1},  // past the last key
      {kMoveFind, "", 0, 1},
      {kMoveFind, "R22   TOO LONG", 0, 2},  // cut to the key length
      {kMoveNotBelow, "R13", 0, 3},
      {kMoveNotBelow, "R14", 0, 2},
      {kMoveNotBelow, "A", 0, 1},
      {kMoveNotBelow, "R9", dberr::kIndexEnd, -1},
      {kMoveNotBelow, "r12", dberr::kIndexEnd, -1},  // bytes: lower case sorts after
  };
  for (const Case& c : cases) {
    auto [rc, rec] = x.Move(c.code, c.key);
    EXPECT_EQ(rc, c.rc) << c.code << " " << c.key;
    if (c.rc == 0) {
      EXPECT_EQ(rec, c.record) << c.key;
    }
  }
  // Next at the end and previous at the start leave the position alone.
  ASSERT_EQ(x.Move(kMoveLast).second, 4);
  // A failed Next at the end keeps the position on "R502", so Previous gives "R22", which is
  // record 2.
  EXPECT_EQ(x.Move(kMoveNext).first, dberr::kIndexEnd);
  EXPECT_EQ(x.Move(kMovePrevious).second, 2);
  ASSERT_EQ(x.Move(kMoveFirst).second, 1);
  // In the same way, a failed Previous at "R12" keeps the position there, and Next gives "R134A".
  EXPECT_EQ(x.Move(kMovePrevious).first, dberr::kIndexEnd);
  EXPECT_EQ(x.Move(kMoveNext).second, 3);
  // Deleting the current entry: next goes on from where it was.
  ASSERT_EQ(x.Move(kMoveFind, "R134A").second, 3);
  ASSERT_EQ(x.Delete("R134A", 3), 0);
  // After the current entry is removed, Next gives the entry that followed it ("R22"), not the one
  // after that.
  EXPECT_EQ(x.Move(kMoveNext).second, 2);
  ASSERT_EQ(x.Delete("R22", 2), 0);
  // With "R22" gone, Previous from there gives "R12".
  EXPECT_EQ(x.Move(kMovePrevious).second, 1);
  // An entry is removed only when both key and record match. A mismatch still returns 0.
  EXPECT_EQ(x.Delete("R502", 7), 0);  // other record number: nothing removed
  EXPECT_EQ(x.WalkForward(), (std::vector<double>{1, 4}));
  EXPECT_EQ(x.Add("R22", 9), 0);  // free again
  EXPECT_EQ(x.Reference().error, "");
}

// Equal keys are ordered by record number, whatever the order they were added in. Find gives the
// lowest record of a run: 2 for "X".
TEST(DbIndex, DuplicatesKeepRecordOrder) {
  TempDir dir;
  Index x(dir.File("D.NDX"), 4, false);
  for (double r : {5, 2, 9, 7}) ASSERT_EQ(x.Add("X", r), 0);
  ASSERT_EQ(x.Add("W", 1), 0);
  ASSERT_EQ(x.Add("X", 2), 0);  // the same entry twice is kept once
  EXPECT_EQ(x.WalkForward(), (std::vector<double>{1, 2, 5, 7, 9}));
  EXPECT_EQ(x.Move(kMoveFind, "X").second, 2);
  ASSERT_EQ(x.Delete("X", 7), 0);
  EXPECT_EQ(x.WalkForward(), (std::vector<double>{1, 2, 5, 9}));
  // After an add the position is on the new entry.
  ASSERT_EQ(x.Add("X", 6), 0);
  // Adding X 6 leaves the position between 5 and 9, so Next gives 9.
  EXPECT_EQ(x.Move(kMoveNext).second, 9);
}

// Many entries with long runs of equal keys: every split and every emptied
// node keeps a tree that the independent reader accepts, in order.
TEST(DbIndex, SplitsAndEmptiedNodesKeepTreeSound) {
  TempDir dir;
  // A fixed seed makes each run, and any failure, repeat exactly.
  std::mt19937 rng(7);
  for (bool unique : {false, true}) {
    // Longer keys give fewer groups per block, so splits and emptied nodes happen after fewer
    // keys.
    for (int key_length : {4, 23, 100}) {
      std::string path = dir.File("S" + std::to_string(key_length) + (unique ? "U" : "N") + ".NDX");
      Index x(path, key_length, unique);
      std::set<Entry> model;
      const int n = key_length == 100 ? 1500 : 4000;
      std::vector<Entry> added;
      for (int i = 1; i <= n; ++i) {
        // Unique keys come from up to a million numbers, so a repeat is rare. Non-unique keys take
        // only three letters, so runs of equal keys span many blocks.
        std::string key = unique ? std::to_string(rng() % 1000000) : std::string(1, char('A' + rng() % 3));
        std::string padded = Pad(key, key_length);
        int rc = x.Add(key, i);
        // Checked before the insert, because the model holds at most one entry per key when the
        // index is unique.
        bool dup = unique && std::any_of(model.begin(), model.end(), [&](const Entry& e) { return e.first == padded; });
        ASSERT_EQ(rc, dup ? dberr::kDuplicate : 0);
        if (!dup) {
          // A set of (padded key, record) pairs keeps the order the index must have: key bytes
          // first, then record number.
          model.insert({padded, std::uint32_t(i)});
          added.push_back({padded, std::uint32_t(i)});
        }
      }
      test::RefIndex r = x.Reference();
      ASSERT_EQ(r.error, "") << path;
      ASSERT_EQ(r.entries, std::vector<Entry>(model.begin(), model.end()));
      // Closing and reopening checks that moves work on the tree as written, not only on blocks
      // held in memory.
      x.Reopen();
      std::vector<double> expected;
      for (const Entry& e : model) expected.push_back(e.second);
      ASSERT_EQ(x.WalkForward(), expected);
      ASSERT_EQ(x.WalkBackward(), expected);
      // Deleting in random order empties nodes all over the tree, not just at one end.
      std::shuffle(added.begin(), added.end(), rng);
      for (std::size_t i = 0; i < added.size(); ++i) {
        ASSERT_EQ(x.Delete(added[i].first, added[i].second), 0);
        model.erase(added[i]);
        // The full parse runs every 500 deletions and for each of the last few, so the nearly
        // empty tree is always checked.
        if (i % 500 == 0 || model.size() < 5) {
          r = x.Reference();
          ASSERT_EQ(r.error, "") << path << " after " << i;
          ASSERT_EQ(r.entries, std::vector<Entry>(model.begin(), model.end()));
        }
      }
      // Once every entry is deleted, the tree must be empty and must still accept new keys.
      EXPECT_EQ(x.Move(kMoveFirst).first, dberr::kIndexEnd);
      ASSERT_EQ(x.Add("AGAIN", 1), 0);
      EXPECT_EQ(x.WalkForward(), (std::vector<double>{1}));
    }
  }
}

TEST(DbIndex, BulkBuildMatchesAddedKeys) {
  TempDir dir;
  std::mt19937 rng(11);
  // Key length 6 fits 31 groups per block, so 30, 31 and 32 sit just below, at and just above one
  // full block; 0 checks an empty build.
  for (std::size_t n : {0u, 1u, 30u, 31u, 32u, 5000u}) {
    std::string path = dir.File("B" + std::to_string(n) + ".NDX");
    Index x(path, 6, false);
    DbKeyList keys(6);
    std::set<Entry> model;
    for (std::size_t i = 1; i <= n; ++i) {
      // Only 700 different keys for 5000 records gives many runs of equal keys.
      std::string key = std::to_string(rng() % 700);
      keys.Add(key, std::uint32_t(i));
      model.insert({Pad(key, 6), std::uint32_t(i)});
    }
    ASSERT_EQ(DbIndexBuild(x.handle(), keys), 0);
    test::RefIndex r = x.Reference();
    ASSERT_EQ(r.error, "") << n;
    ASSERT_EQ(r.entries, std::vector<Entry>(model.begin(), model.end()));
    // The built tree takes further changes.
    ASSERT_EQ(x.Add("350", 99999), 0);
    // With n = 0 the delete targets "X" record 1, which is absent; as in the empty-index test,
    // that gives 0.
    ASSERT_EQ(
        x.Delete(r.entries.empty() ? "X" : r.entries.front().first, r.entries.empty() ? 1 : r.entries.front().second),
        0);
    model.insert({Pad("350", 6), 99999u});
    if (!r.entries.empty()) model.erase(r.entries.front());
    r = x.Reference();
    ASSERT_EQ(r.error, "") << n;
    ASSERT_EQ(r.entries, std::vector<Entry>(model.begin(), model.end()));
  }
  // A unique index refuses duplicate keys and is left empty and sound.
  Index u(dir.File("BU.NDX"), 6, true);
  DbKeyList keys(6);
  keys.Add("A", 1);
  keys.Add("B", 2);
  keys.Add("A", 3);
  EXPECT_EQ(DbIndexBuild(u.handle(), keys), dberr::kDuplicate);
  EXPECT_EQ(u.Move(kMoveFirst).first, dberr::kIndexEnd);
  EXPECT_EQ(u.Reference().error, "");
}

TEST(DbIndex, OpenReturnsFileKeyLengthAndRefusesBadArguments) {
  TempDir dir;
  int h = 0, length = 12;
  ASSERT_EQ(DbIndexOpen(h, dir.File("K.NDX"), kDbReadWrite, true, "A+B", length, kDbIndexCreate), 0);
  ASSERT_EQ(DbKeyAdd(h, "HELLO", 3), 0);
  ASSERT_EQ(DbIndexClose(h), 0);
  // A length of 0 on opening is replaced by the file's key length, 12.
  length = 0;
  ASSERT_EQ(DbIndexOpen(h, dir.File("K.NDX"), kDbReadWrite, false, "", length, kDbIndexOpenExisting), 0);
  EXPECT_EQ(length, 12);
  int key_length = 0;
  bool unique = false;
  std::string expression;
  ASSERT_EQ(DbIndexInfo(h, key_length, unique, expression), 0);
  EXPECT_TRUE(unique);
  EXPECT_EQ(expression, "A+B");
  // Record numbers must be positive whole numbers: both 0 and 1.5 are refused.
  EXPECT_EQ(DbKeyAdd(h, "X", 0), dberr::kBadRecordNumber);
  EXPECT_EQ(DbKeyAdd(h, "X", 1.5), dberr::kBadRecordNumber);
  double rec = 0;
  // 7 is not a move code and is refused.
  EXPECT_EQ(DbIndexMove(h, "", rec, 7), dberr::kBadArgument);
  ASSERT_EQ(DbIndexClose(h), 0);
  // Once closed, a handle gives kBadHandle.
  EXPECT_EQ(DbIndexMove(h, "", rec, kMoveFirst), dberr::kBadHandle);
  // Key lengths 0 and 101 are refused; 100 works in the splits test.
  for (int bad_length : {0, 101}) {
    length = bad_length;
    EXPECT_EQ(DbIndexOpen(h, dir.File("L.NDX"), kDbReadWrite, false, "A", length, kDbIndexCreate), dberr::kBadArgument);
  }
  EXPECT_NE(DbIndexOpen(h, dir.File("NONE.NDX"), kDbReadWrite, false, "", length, kDbIndexOpenExisting), 0);
}

// Damaged index files give a code when opened or used, never a crash or an
// endless walk.
TEST(DbIndex, DamagedIndexesGiveCodes) {
  TempDir dir;
  std::string good = dir.File("GOOD.NDX");
  {
    Index x(good, 8, false);
    // Each key is a number of up to five digits; 3000 of them make a tree of several levels.
    for (int i = 1; i <= 3000; ++i) ASSERT_EQ(x.Add(std::to_string(i * 7919 % 10007), i), 0);
  }
  test::RefIndex r = ReadReferenceIndex(good);
  ASSERT_EQ(r.error, "");
  std::uint32_t root = r.root;
  // Encodes a value as four little-endian bytes, the form the header and node fields are written
  // in.
  auto u32 = [](std::uint32_t v) {
    return std::string{char(v & 255), char(v >> 8 & 255), char(v >> 16 & 255), char(v >> 24 & 255)};
  };
  // Blocks are 512 bytes, so block number times 512 gives the file offset.
  const std::size_t root_at = std::size_t(root) * 512;
  struct Case {
    const char* what;
    std::size_t offset;
    std::string bytes;
  };
  // In a node, the 4-byte count starts the block and each group begins with its child block. The
  // first group's key therefore starts at root_at + 4 + 8. In the header, the offsets used are 0
  // for root, 4 for eof, 12 for key length, 16 for key type and 18 for group length.
  const Case cases[] = {
      {"root outside file", 0, u32(r.eof + 5)},
      {"root zero", 0, u32(0)},
      {"eof beyond file size", 4, u32(r.eof * 4)},
      {"key length zero", 12, std::string("\0\0", 2)},
      {"group length wrong", 18, std::string("\x20\0", 2)},
      {"numeric key type", 16, std::string("\1\0", 2)},
      {"child outside file", root_at + 4, u32(r.eof + 1)},
      {"child is header", root_at + 4, u32(0) + u32(0)},
      {"count too large", root_at, u32(200)},
      {"cycle to root", root_at + 4, u32(root)},
      {"keys out of order", root_at + 4 + 8, std::string("99999999")},
  };
  for (const Case& c : cases) {
    std::string path = dir.File("BAD.NDX");
    std::filesystem::copy_file(good, path, std::filesystem::copy_options::overwrite_existing);
    {
      std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(std::streamoff(c.offset));
      f.write(c.bytes.data(), std::streamsize(c.bytes.size()));
    }
    int h = 0, length = 0;
    int rc = DbIndexOpen(h, path, kDbReadWrite, false, "", length, kDbIndexOpenExisting);
    // Damage may already be refused at open, and then only with kBadIndex.
    if (rc != 0) {
      EXPECT_EQ(rc, dberr::kBadIndex) << c.what;
      continue;
    }
    // Walk both ways, seek, add and delete: some step must report damage.
    int first_error = 0;
    double rec = 0;
    std::size_t steps = 0;
    // steps is shared by both walks, and their bounds, 10000 and 20000, end a walk caught in a
    // cycle. The check after the loops then fails.
    for (rc = DbIndexMove(h, "", rec, kMoveFirst); rc == 0 && steps < 10000; ++steps) {
      rc = DbIndexMove(h, "", rec, kMoveNext);
    }
    // Only the first code that is not a normal end is kept, so later errors caused by the first
    // one do not hide it.
    if (rc != dberr::kIndexEnd && first_error == 0) first_error = rc;
    for (rc = DbIndexMove(h, "", rec, kMoveLast); rc == 0 && steps < 20000; ++steps) {
      rc = DbIndexMove(h, "", rec, kMovePrevious);
    }
    if (rc != dberr::kIndexEnd && first_error == 0) first_error = rc;
    for (const char* key : {"1", "5", "9", "99999999"}) {
      rc = DbIndexMove(h, key, rec, kMoveNotBelow);
      // kIndexEnd is a normal answer for a key past the last entry.
      if (rc != 0 && rc != dberr::kIndexEnd && first_error == 0) first_error = rc;
      rc = DbKeyAdd(h, key, 5000);
      if (rc != 0 && first_error == 0) first_error = rc;
      rc = DbKeyDelete(h, key, 5000);
      if (rc != 0 && first_error == 0) first_error = rc;
    }
    EXPECT_LT(steps, 20000u) << c.what;
    // A first_error of 0 means no step noticed the damage, and that fails too.
    EXPECT_EQ(first_error, dberr::kBadIndex) << c.what;
    DbIndexClose(h);
  }
}

// A walk in batches (records read with it) meets the damage of a leaf
// where a walk in single steps does, after the same entries.
TEST(DbIndex, BatchWalksStopAtADamagedLeafAsSingleStepsDo) {
  TempDir dir;
  constexpr int kCount = 3000;
  int table = 0;
  // Each record is a blank deletion flag followed by the 8-byte CODE field, which DbIndexReadNext
  // returns with the numbers.
  ASSERT_EQ(DbCreate(table, dir.File("T.DBF"), kDbReadWrite), 0);
  ASSERT_EQ(DbDefineField(table, "CODE", "C", 8, 0), 0);
  ASSERT_EQ(DbEndDefinition(table), 0);
  for (int i = 1; i <= kCount; ++i) {
    double n = 0;
    ASSERT_EQ(DbWriteRecord(table, n, " " + Pad(std::to_string(i), 8)), 0);
  }
  const std::string good = dir.File("GOOD.NDX");
  {
    Index x(good, 8, false);
    for (int i = 1; i <= kCount; ++i) ASSERT_EQ(x.Add(std::to_string(i * 7919 % 10007), i), 0);
  }
  // The tenth leaf of the file (a block whose first entry has no child).
  std::string bytes;
  {
    std::ifstream in(good, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Reads a little-endian 4-byte value from the good file's bytes.
  auto u32 = [&](std::size_t at) {
    return std::uint32_t(std::uint8_t(bytes[at])) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 16 | std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
  };
  std::size_t leaf = 0;
  // Block 0 is the header, so the scan starts at 512. A block with more than two entries and no
  // child in its first group is a leaf. Taking the tenth leaf leaves sound entries before the
  // damage.
  for (std::size_t at = 512, seen = 0; at + 512 <= bytes.size() && leaf == 0; at += 512) {
    if (u32(at) > 2 && u32(at + 4) == 0 && ++seen == 10) leaf = at;
  }
  ASSERT_NE(leaf, 0u);
  const std::size_t group = 16;  // record number, child, 8 key bytes
  struct Case {
    const char* what;
    std::size_t offset;
    std::string bytes;
  };
  const Case cases[] = {
      {"keys out of order", leaf + 4 + group + 8, std::string(8, ' ')},
      {"child in a leaf", leaf + 4 + 2 * group, std::string("\5\0\0\0", 4)},
      {"count too large", leaf, std::string("\310\0\0\0", 4)},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("BAD.NDX");
    std::filesystem::copy_file(good, path, std::filesystem::copy_options::overwrite_existing);
    {
      std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(std::streamoff(c.offset));
      f.write(c.bytes.data(), std::streamsize(c.bytes.size()));
    }
    int h = 0, length = 0;
    // The damage is inside one leaf, so the header is sound and open must succeed.
    ASSERT_EQ(DbIndexOpen(h, path, kDbReadWrite, false, "", length, kDbIndexOpenExisting), 0) << c.what;
    std::vector<std::uint32_t> single, batched, numbers;
    double rec = 0;
    int single_rc = DbIndexMove(h, "", rec, kMoveFirst);
    for (; single_rc == 0; single_rc = DbIndexMove(h, "", rec, kMoveNext)) single.push_back(std::uint32_t(rec));
    int batch_rc = DbIndexMove(h, "", rec, kMoveFirst);
    if (batch_rc == 0) batched.push_back(std::uint32_t(rec));
    std::string records;
    // The batch size runs 1, 8, 15, ..., 64, 71, and then back to 8 because 71 % 70 + 7 = 8. This
    // puts the damage at varying points inside a batch.
    for (int most = 1; batch_rc == 0; most = most % 70 + 7) {
      batch_rc = DbIndexReadNext(h, table, most, numbers, records);
      // Numbers from the call that reports the damage are kept as well, so batches must deliver
      // exactly the entries before the damage that single steps do.
      batched.insert(batched.end(), numbers.begin(), numbers.end());
    }
    EXPECT_EQ(single_rc, dberr::kBadIndex) << c.what;
    EXPECT_EQ(batch_rc, dberr::kBadIndex) << c.what;
    EXPECT_EQ(batched, single) << c.what;
    EXPECT_GT(single.size(), 0u) << c.what;
    DbIndexClose(h);
  }
  DbClose(table);
}

}  // namespace
}  // namespace kelvo
