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

}  // namespace
}  // namespace kelvo::test
