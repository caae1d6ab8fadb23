// Tables and indexes that disagree with their files, met at a start after
// a clean end (no crash marker): a header counting too few or too many
// records, a header length that does not describe the file, a table cut in
// the middle of a record, and every kind of damaged index (root past the
// end or 0, cut short, empty, a wrong key length, a loop). Each is repaired
// and named on the console, or refused with its bytes left alone; no good
// record is lost and every index agrees with its table afterwards.
#include <filesystem>
#include <fstream>
#include <functional>

#include "datastore/data_recovery.h"
#include "store_fixture.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

constexpr int kRefrigerantCount = 80;

class DamagedFilesTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_EQ(OpenDataFiles(), 0);
    for (int i = 0; i < kRefrigerantCount; ++i)
      AppendRecord(kRefrigerants, Rec(kRefrigerants, {{1, "R-" + std::to_string(100 + i)}, {10, "10.00"}}));
    ASSERT_EQ(ErrorCode(), 0);
    ASSERT_EQ(CloseAllTables(), 0);
    pristine_ = Snapshot();
    original_ = ReadReferenceTable(TableFileName(kRefrigerants));
  }
  void BackToPristine() {
    CloseAllTables();
    for (const auto& [name, bytes] : pristine_) Write(name, bytes);
  }
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  static void Patch32(const std::string& name, std::size_t at, std::uint32_t value) {
    std::string bytes = Slurp(name);
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char(value >> (8 * i));
    Write(name, bytes);
  }
  static std::uint32_t Get32(const std::string& name, std::size_t at) {
    std::string bytes = Slurp(name);
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | std::uint8_t(bytes[at + std::size_t(i)]);
    return v;
  }
  // The table with n zero bytes after the descriptors' terminator, the
  // header length counting them.
  static std::string WithFiller(std::string bytes, int n) {
    const int length = std::uint8_t(bytes[8]) | std::uint8_t(bytes[9]) << 8;
    bytes.insert(std::size_t(length), std::size_t(n), '\0');
    bytes[8] = char((length + n) & 0xFF);
    bytes[9] = char((length + n) >> 8);
    return bytes;
  }
  // An index of a root over leaves: its blocks and their entries.
  struct Tree {
    std::string bytes;
    std::uint32_t root = 0, group = 0;
    std::uint32_t Count(std::uint32_t block) const { return Read32(bytes, block * 512) & 0xFFFF; }
    std::size_t Entry(std::uint32_t block, std::uint32_t i) const { return block * 512 + 4 + i * group; }
    std::uint32_t Child(std::uint32_t block, std::uint32_t i) const { return Read32(bytes, Entry(block, i)); }
  };
  static std::uint32_t Read32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | std::uint8_t(bytes[at + std::size_t(i)]);
    return v;
  }
  static void Put32(std::string& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char(v >> (8 * i));
  }
  static Tree ReadTree(const std::string& name) {
    Tree t;
    t.bytes = Slurp(name);
    t.root = Read32(t.bytes, 0);
    t.group = Read32(t.bytes, 18) & 0xFFFF;
    return t;
  }
  // The root's last two leaves moved one level down under a new interior
  // block: every key still in order, but two leaves deeper than the rest.
  static void DeepenLastLeaves(const std::string& name) {
    Tree t = ReadTree(name);
    const std::uint32_t c = t.Count(t.root);
    ASSERT_GE(c, 2u) << "the root must have three children";
    const std::uint32_t block = std::uint32_t(t.bytes.size() / 512);
    std::string node(512, '\0');
    node[0] = 1;
    // One entry for the root's last entry's child, with its key; the root's
    // trailing child after it.
    node.replace(4, t.group, t.bytes, t.Entry(t.root, c - 1), t.group);
    Put32(node, 4 + t.group, t.Child(t.root, c));
    t.bytes += node;
    Put32(t.bytes, t.Entry(t.root, c - 1), block);  // the root's last entry becomes its trailing child
    Put32(t.bytes, t.Entry(t.root, c - 1) + 4, 0);
    Put32(t.bytes, t.root * 512, c - 1);
    Put32(t.bytes, 4, block + 1);  // the end-of-file block
    Write(name, t.bytes);
  }
  // The first two leaves' blocks change places: each in order, the whole not.
  static void SwapFirstLeaves(const std::string& name) {
    Tree t = ReadTree(name);
    ASSERT_GE(t.Count(t.root), 1u);
    const std::uint32_t a = t.Child(t.root, 0), b = t.Child(t.root, 1);
    Put32(t.bytes, t.Entry(t.root, 0), b);
    Put32(t.bytes, t.Entry(t.root, 1), a);
    Write(name, t.bytes);
  }

  static std::string Lines(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  }

  std::vector<std::pair<std::string, std::string>> pristine_;
  RefTable original_;
};

TEST_F(DamagedFilesTest, EachDamageIsRepairedOrRefusedAndNamed) {
  const std::string table = TableFileName(kRefrigerants);
  const std::string index = IndexFileName(kRefrigerants, 1);
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::string said;  // in the console lines
    int records;       // the table's records afterwards; -1: the table is refused
  };
  const std::vector<Case> cases = {
      {"header count two low", [&] { Patch32(table, 4, kRefrigerantCount - 2); },
       "counted 2 records fewer than the file holds", kRefrigerantCount},
      {"header count one low", [&] { Patch32(table, 4, kRefrigerantCount - 1); },
       "counted 1 record fewer than the file holds", kRefrigerantCount},
      {"header count two high", [&] { Patch32(table, 4, kRefrigerantCount + 2); },
       "counted 2 records more than the file holds whole", kRefrigerantCount},
      {"torn last record",
       [&] {
         std::string bytes = Slurp(table);
         Write(table, bytes.substr(0, bytes.size() - 11));
       },
       "counted 1 record more than the file holds whole", kRefrigerantCount - 1},
      {"header length raised by 32",
       [&] {
         std::string bytes = Slurp(table);
         const int length = std::uint8_t(bytes[8]) | std::uint8_t(bytes[9]) << 8;
         bytes[8] = char((length + 32) & 0xFF);
         bytes[9] = char((length + 32) >> 8);
         Write(table, bytes);
       },
       table + " cannot be read", -1},
      {"one filler byte after the field descriptors", [&] { Write(table, WithFiller(Slurp(table), 1)); }, "",
       kRefrigerantCount},
      {"two filler bytes after the field descriptors", [&] { Write(table, WithFiller(Slurp(table), 2)); },
       table + " cannot be read", -1},
      {"index leaves at different depths", [&] { DeepenLastLeaves(index); }, index + " was damaged", kRefrigerantCount},
      {"index leaves in the wrong order", [&] { SwapFirstLeaves(index); }, index + " was damaged", kRefrigerantCount},
      {"index root past the end", [&] { Patch32(index, 0, Get32(index, 4) + 5); }, index + " was damaged",
       kRefrigerantCount},
      {"index root 0", [&] { Patch32(index, 0, 0); }, index + " was damaged", kRefrigerantCount},
      {"index cut short", [&] { Write(index, Slurp(index).substr(0, 600)); }, index + " was damaged",
       kRefrigerantCount},
      {"index empty", [&] { Write(index, ""); }, index + " was damaged", kRefrigerantCount},
      {"index key length wrong",
       [&] {
         std::string bytes = Slurp(index);
         bytes[12] = char(bytes[12] - 1);  // the same group length
         Write(index, bytes);
       },
       index + " was damaged", kRefrigerantCount},
      {"index header with 0 keys per block",
       [&] {
         std::string bytes = Slurp(index);
         bytes[14] = 0;
         bytes[15] = 0;
         Write(index, bytes);
       },
       index + " was damaged", kRefrigerantCount},
      {"an older copy of the table with today's indexes",
       [&] {
         // Yesterday's backup: two records fewer, counted so.
         std::string bytes = Slurp(table);
         const std::size_t header = std::uint8_t(bytes[8]) | std::uint8_t(bytes[9]) << 8;
         const std::size_t length = std::uint8_t(bytes[10]) | std::uint8_t(bytes[11]) << 8;
         bytes.resize(header + (kRefrigerantCount - 2) * length);
         bytes.push_back('\x1A');
         Write(table, bytes);
         Patch32(table, 4, kRefrigerantCount - 2);
       },
       index + ", " + IndexFileName(kRefrigerants, 2) + " do not match " + table, kRefrigerantCount - 2},
      {"one index from an older copy of the table",
       [&] {
         // The index as it was with two records fewer.
         for (int i = 0; i < 2; ++i) {
           ASSERT_EQ(OpenDataFiles(), 0);
           SetIndex(kRefrigerants, 1);
           SeekRecord(kRefrigerants, RecordWithField(kRefrigerants, 1, "R-" + std::to_string(100 + i)));
           DeleteRecord(kRefrigerants, ReadCurrent(kRefrigerants));
           ASSERT_EQ(ErrorCode(), 0);
           ASSERT_EQ(CloseAllTables(), 0);
         }
         const std::string older = Slurp(IndexFileName(kRefrigerants, 2));
         BackToPristine();
         Write(IndexFileName(kRefrigerants, 2), older);
       },
       IndexFileName(kRefrigerants, 2) + " does not match " + table, kRefrigerantCount},
      {"index with a loop",
       [&] {
         const std::uint32_t root = Get32(index, 0);
         Patch32(index, std::size_t(root) * 512 + 4 + 4, 0);  // an interior node...
         Patch32(index, std::size_t(root) * 512 + 4, root);   // ...whose first child is itself
       },
       index + " was damaged", kRefrigerantCount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BackToPristine();
    c.damage();
    const std::string damaged_table = Slurp(table);
    InitCatalogue();
    std::vector<std::string> lines = RecoverDataFiles();
    EXPECT_NE(Lines(lines).find(c.said), std::string::npos) << Lines(lines);
    if (c.records < 0) {
      EXPECT_EQ(Slurp(table), damaged_table) << "a refused table keeps its bytes";
      EXPECT_NE(OpenDataFiles(), 0);
      SetError(0);
      continue;
    }
    RefTable t = ReadReferenceTable(table);
    ASSERT_EQ(t.error, "");
    ASSERT_EQ(int(t.records.size()), c.records);
    // Every record that was whole is there, byte for byte.
    for (int r = 0; r < c.records; ++r) EXPECT_EQ(t.records[std::size_t(r)], original_.records[std::size_t(r)]);
    ASSERT_EQ(OpenDataFiles(), 0);
    ExpectIndexesAgree(kRefrigerants);
    // The next append keeps every record: none is written over.
    AppendRecord(kRefrigerants, Rec(kRefrigerants, {{1, "R-NEW"}, {10, "1.00"}}));
    EXPECT_EQ(ErrorCode(), 0);
    ASSERT_EQ(CloseAllTables(), 0);
    t = ReadReferenceTable(table);
    ASSERT_EQ(int(t.records.size()), c.records + 1);
    ExpectIndexesAgree(kRefrigerants);
    // The next start finds nothing more to do.
    InitCatalogue();
    EXPECT_EQ(Lines(RecoverDataFiles()), "");
  }
}

// An index copied from another table whose index has the same key shape
// (acquisitions and disposals are both indexed by type and date), with
// more, fewer or as many records, and another index of the same table
// with a key of the same length: each is rebuilt and named at the start.
TEST_F(DamagedFilesTest, AnIndexOfAnotherTableOrKeyIsRebuiltAndNamed) {
  const std::string disposals = IndexFileName(kDisposals, 2);  // type and date, as KVAQUI2
  struct Case {
    const char* what;
    int acquisitions, disposals;
    std::string from, to;
  };
  const std::vector<Case> cases = {
      {"another table's index, more entries", 30, 10, IndexFileName(kAcquisitions, 2), disposals},
      {"another table's index, fewer entries", 10, 30, IndexFileName(kAcquisitions, 2), disposals},
      {"another table's index, as many entries", 12, 12, IndexFileName(kAcquisitions, 2), disposals},
      {"the table's index of date and type for type and date", 12, 12, IndexFileName(kAcquisitions, 4),
       IndexFileName(kAcquisitions, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BackToPristine();
    for (int table : {kAcquisitions, kDisposals}) {
      fs::remove(TableFileName(table));
      for (int index = 1; index <= IndexCount(table); ++index) fs::remove(IndexFileName(table, index));
    }
    ASSERT_EQ(OpenDataFiles(), 0);
    for (int n = 0; n < std::max(c.acquisitions, c.disposals); ++n) {
      const std::string date = "1995" + std::string(n % 12 < 9 ? "0" : "") + std::to_string(n % 12 + 1) + "15";
      for (int table : {kAcquisitions, kDisposals}) {
        if (n >= (table == kAcquisitions ? c.acquisitions : c.disposals)) continue;
        AppendRecord(table, Rec(table, {{1, "INV" + std::to_string(n + (table == kDisposals ? 500 : 0))},
                                        {2, date},
                                        {3, "R-" + std::to_string(100 + (n * 7 + table) % 9)}}));
      }
    }
    ASSERT_EQ(ErrorCode(), 0);
    ASSERT_EQ(CloseAllTables(), 0);
    fs::copy_file(c.from, c.to, fs::copy_options::overwrite_existing);
    const std::string table = c.to == disposals ? TableFileName(kDisposals) : TableFileName(kAcquisitions);
    InitCatalogue();
    const std::vector<std::string> lines = RecoverDataFiles();
    EXPECT_NE(Lines(lines).find(c.to + " does not match " + table), std::string::npos) << Lines(lines);
    ASSERT_EQ(OpenDataFiles(), 0);
    ExpectIndexesAgree(kAcquisitions);
    ExpectIndexesAgree(kDisposals);
    ASSERT_EQ(CloseAllTables(), 0);
    InitCatalogue();
    EXPECT_EQ(Lines(RecoverDataFiles()), "");
  }
}

}  // namespace
}  // namespace kelvo::test
