// The books of the save tests: three refrigerants at level 100 and forty
// acquisitions; a save appends an acquisition and moves its refrigerant's
// level by the amount, as one unit; the independent reader checks that
// each level is its opening level plus the amounts on file.
#pragma once

#include <string>

#include "core/error_cell.h"
#include "datastore/data_recovery.h"
#include "datastore/db/file_io.h"
#include "store_fixture.h"

namespace kelvo::test {

constexpr int kLevelField = 10;  // the refrigerant's level
constexpr int kAmountField = 4;  // the acquisition's amount

class BooksTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_EQ(OpenTable(kRefrigerants), 0);
    ASSERT_EQ(OpenTable(kAcquisitions), 0);
    for (const char* type : {"R-12", "R-22", "R-502"}) {
      AppendRecord(kRefrigerants,
                   Rec(kRefrigerants, {{1, type}, {kLevelField, Number(kRefrigerants, kLevelField, 100)}}));
      ASSERT_EQ(ErrorCode(), 0);
    }
    for (int n = 0; n < 40; ++n) {
      ASSERT_EQ(SaveAcquisition(n, n % 3 == 0 ? "R-12" : "R-22", 1 + n % 7), 0) << n;
    }
    CloseAllTables();
    RecoverDataFiles();  // this run's marker: the next "start" checks every table
  }
  void TearDown() override {
    db::SetFileAccess(nullptr);
    StoreTest::TearDown();
  }

  // A number right-aligned in the field's width.
  static std::string Number(int table, int field, long value) {
    std::string name, type;
    int width = 0, decimals = 0;
    DbFieldInfo(TableHandle(table), field, name, type, width, decimals);
    std::string text = std::to_string(value);
    return std::string(std::size_t(width) - text.size(), ' ') + text;
  }

  // The save under test: the acquisition appended, then its refrigerant's
  // level raised by the amount, as one unit.
  static int SaveAcquisition(int invoice, const std::string& type, long amount) {
    SaveUnit unit;
    AppendRecord(kAcquisitions, Rec(kAcquisitions, {{1, "INV" + std::to_string(invoice)},
                                                    {2, type},
                                                    {3, "19930115"},
                                                    {kAmountField, Number(kAcquisitions, kAmountField, amount)}}));
    if (IsError()) return ErrorCode();
    if (int code = MoveLevel(type, amount)) return code;
    return unit.Finish();
  }

  // The refrigerant's level moved by change (within the unit under way).
  static int MoveLevel(const std::string& type, long change) {
    SetIndex(kRefrigerants, 1);
    SeekRecord(kRefrigerants, RecordWithField(kRefrigerants, 1, type));
    std::string refrigerant = ReadCurrent(kRefrigerants);
    if (IsError()) return ErrorCode();
    long level = std::stol(Field(kRefrigerants, kLevelField, refrigerant));
    std::string moved = Number(kRefrigerants, kLevelField, level + change);
    DbPutField(TableHandle(kRefrigerants), kLevelField, {}, moved, refrigerant);
    UpdateRecord(kRefrigerants, refrigerant);
    return ErrorCode();
  }

  // The next start: the log replayed, the tables checked.
  static std::vector<std::string> NextStart() {
    InitCatalogue();
    return RecoverDataFiles();
  }

  // R-22's level, the sum of R-22's amounts and the number of acquisitions
  // on file, as the independent reader sees the tables.
  void LevelAndSum(long& level, long& sum, std::size_t& count) {
    RefTable r = ReadReferenceTable(TableFileName(kRefrigerants));
    RefTable a = ReadReferenceTable(TableFileName(kAcquisitions));
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(a.error, "");
    InitCatalogue();
    ASSERT_EQ(OpenTable(kRefrigerants), 0);
    ASSERT_EQ(OpenTable(kAcquisitions), 0);
    level = std::stol(Field(kRefrigerants, kLevelField, r.records[1]));
    sum = 0;
    for (const std::string& rec : a.records)
      if (TrimRight(Field(kAcquisitions, 2, rec)) == "R-22") sum += std::stol(Field(kAcquisitions, kAmountField, rec));
    count = a.records.size();
    CloseAllTables();
  }

  static bool Mentions(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
};

}  // namespace kelvo::test
