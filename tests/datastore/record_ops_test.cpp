// Record operations: every index kept in step with the table on append,
// change and delete, the duplicate-key answers, and the moves through the
// current index.
#include "datastore/record_ops.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/db/dbase.h"
#include "store_fixture.h"

namespace kelvo {
namespace {

using test::ReadReferenceIndex;
using test::ReadReferenceTable;

class RecordOpsTest : public test::StoreTest {
 protected:
  void SetUp() override {
    test::StoreTest::SetUp();
    ASSERT_EQ(OpenDataFiles(), 0);
  }
  std::string Refrigerant(const std::string& type, const std::string& vendor = "") {
    return Rec(kRefrigerants, {{1, type}, {8, vendor}});
  }
  std::string Acquisition(const std::string& invoice, const std::string& date, const std::string& type,
                          const std::string& vendor) {
    return Rec(kAcquisitions, {{1, invoice}, {2, date}, {3, type}, {4, "     12.50"}, {5, vendor}});
  }
  std::string Current(int table, int field) { return TrimRight(FieldText(table, field)); }
};

// Each case writes the record and reads it back through the table, so the test relies on the
// layer's own record layout rather than on hand-built bytes.
TEST_F(RecordOpsTest, BlankRecordAndRecordWithField) {
  // The error cell is set to 99 first, so the zero checks that follow show that BlankRecord and
  // RecordWithField clear it rather than find it already clear.
  SetError(99);
  std::string blank = BlankRecord(kRefrigerants);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(blank, std::string(ReadReferenceTable("KVINVENT.DBF").record_length, ' '));
  std::string one = RecordWithField(kRefrigerants, 1, "r-22");
  EXPECT_EQ(ErrorCode(), 0);
  // Field 1 is 30 characters wide: "r-22" is stored as given, not upper-cased, and padded with 26
  // blanks.
  EXPECT_EQ(Field(kRefrigerants, 1, one), PadRight("r-22", 30));
  EXPECT_EQ(one.size(), blank.size());
  // Forty characters put into the 30-wide field keep only the first 30, and the record keeps its
  // length.
  std::string cut = RecordWithField(kRefrigerants, 1, std::string(40, 'x'));
  EXPECT_EQ(Field(kRefrigerants, 1, cut), std::string(30, 'x'));
  // The key for index 2 is the vendor and then the type, each upper-cased and padded to 30: "Acme
  // Gas" and "r-22" give "ACME GAS" plus 22 blanks, then "R-22" plus 26 blanks.
  EXPECT_EQ(BuildKey(kRefrigerants, 2, Refrigerant("r-22", "Acme Gas")),
            PadRight("ACME GAS", 30) + PadRight("R-22", 30));
}

TEST_F(RecordOpsTest, WithoutACurrentRecord) {
  // Record number 0 leaves no current record, so reading answers empty text and sets no error.
  SetRecordNumber(kRefrigerants, 0);
  EXPECT_EQ(ReadCurrent(kRefrigerants), "");
  EXPECT_EQ(ErrorCode(), 0);
  // Nothing to change or delete: refused, and nothing is written.
  UpdateRecord(kRefrigerants, Refrigerant("R-22"));
  EXPECT_NE(ErrorCode(), 0);
  DeleteRecord(kRefrigerants, Refrigerant("R-22"));
  EXPECT_NE(ErrorCode(), 0);
  // After the flush, the reference reader finds no record in the file, so neither refused call
  // appended one.
  DbFlushAll();
  EXPECT_TRUE(ReadReferenceTable("KVINVENT.DBF").records.empty());
  ExpectIndexesAgree(kRefrigerants);
}

TEST_F(RecordOpsTest, AppendAddsKeysToEveryIndexAndBecomesCurrent) {
  AppendRecord(kAcquisitions, Acquisition("INV1", "19990105", "R-22", "Zeta"));
  AppendRecord(kAcquisitions, Acquisition("INV2", "19980101", "R-12", "Acme"));
  ASSERT_EQ(ErrorCode(), 0);
  // The record just appended becomes current: number 2, holding INV2, not the first record.
  EXPECT_EQ(RecordNumber(kAcquisitions), 2);
  EXPECT_EQ(Current(kAcquisitions, 1), "INV2");
  ExpectIndexesAgree(kAcquisitions);
}

// A duplicate key leaves one more deleted record in the table and no new
// key in any index.
TEST_F(RecordOpsTest, AppendingADuplicateLeavesADeletedRecordWithoutKeys) {
  AppendRecord(kRefrigerants, Refrigerant("R-22", "Acme"));
  ASSERT_EQ(ErrorCode(), 0);
  // The refrigerant key is upper-cased, so "r-22" clashes with "R-22" and the append answers 124.
  AppendRecord(kRefrigerants, Refrigerant("r-22", "Zeta"));  // same type, other case
  EXPECT_EQ(ErrorCode(), 124);
  DbFlushAll();
  test::RefTable t = ReadReferenceTable("KVINVENT.DBF");
  // The refused record is still written, flagged '*' in its first byte, while the first record
  // keeps the blank flag.
  ASSERT_EQ(t.records.size(), 2u);
  EXPECT_EQ(t.records[0][0], ' ');
  EXPECT_EQ(t.records[1][0], '*');
  // Index 2's key, vendor then type, differs between the two records, yet that index also holds
  // only one entry.
  EXPECT_EQ(ReadReferenceIndex("KVINVEN1.NDX").entries.size(), 1u);
  EXPECT_EQ(ReadReferenceIndex("KVINVEN2.NDX").entries.size(), 1u);  // its key came first
  ExpectIndexesAgree(kRefrigerants);
}

TEST_F(RecordOpsTest, UpdateReplacesKeysInEveryIndex) {
  AppendRecord(kAcquisitions, Acquisition("INV1", "19990105", "R-22", "Zeta"));
  AppendRecord(kAcquisitions, Acquisition("INV2", "19980101", "R-12", "Acme"));
  // The assertion pins down which record GoTop made current before that record is changed.
  GoTop(kAcquisitions);
  std::string record = ReadCurrent(kAcquisitions);
  ASSERT_EQ(Field(kAcquisitions, 1, record).substr(0, 4), "INV1");
  // Invoice INV1 is kept, while the date, type and vendor change, so the record's key changes in
  // each index that uses those fields.
  UpdateRecord(kAcquisitions, Acquisition("INV1", "20010203", "R-502", "Mid"));
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Current(kAcquisitions, 3), "R-502");
  ExpectIndexesAgree(kAcquisitions);
}

// Changing a record so that its unique key equals another's is refused; the
// record on disk is unchanged and every index still agrees with the table.
TEST_F(RecordOpsTest, UpdateToADuplicateIsRefusedAndChangesNothing) {
  AppendRecord(kAcquisitions, Acquisition("INV1", "19990105", "R-22", "Zeta"));
  AppendRecord(kAcquisitions, Acquisition("INV2", "19980101", "R-12", "Acme"));
  // After the second append, INV2 is current, so the update below targets record 2.
  std::string before = ReadCurrent(kAcquisitions);  // INV2
  DbFlushAll();
  std::string table_before = Slurp("KVAQUI.DBF");
  // The lower-case "inv1" and "r-22" match record 1 once upper-cased, so the change is refused
  // with 124.
  UpdateRecord(kAcquisitions, Acquisition("inv1", "19970101", "r-22", "Other"));
  EXPECT_EQ(ErrorCode(), 124);
  DbFlushAll();
  // The table file's bytes are compared, not just its records, so not even a partial write is
  // allowed.
  EXPECT_EQ(Slurp("KVAQUI.DBF"), table_before);
  EXPECT_EQ(ReadCurrent(kAcquisitions), before);
  ExpectIndexesAgree(kAcquisitions);
  // The record can still be changed afterwards.
  UpdateRecord(kAcquisitions, Acquisition("INV3", "19980101", "R-12", "Acme"));
  EXPECT_EQ(ErrorCode(), 0);
  ExpectIndexesAgree(kAcquisitions);
}

// A duplicate met in a later unique index: the earlier indexes, already
// holding the new key, get the old one back.
TEST_F(RecordOpsTest, DuplicateInALaterIndexRollsBackTheEarlierOnes) {
  // The two records share type R-22 in field 2 and differ only in the date in field 1.
  AppendRecord(kPhysicalInventories, Rec(kPhysicalInventories, {{1, "19990101"}, {2, "R-22"}}));
  std::string a_key = BuildKey(kPhysicalInventories, 1, ReadCurrent(kPhysicalInventories));
  AppendRecord(kPhysicalInventories, Rec(kPhysicalInventories, {{1, "19990202"}, {2, "R-22"}}));
  std::string b = ReadCurrent(kPhysicalInventories);
  std::string b_key = BuildKey(kPhysicalInventories, 1, b);
  // Index 1 loses record 1's key, so only index 2 can see the clash.
  ASSERT_EQ(DbKeyDelete(IndexHandle(kPhysicalInventories, 1), a_key, 1), 0);

  // The update gives record 2 record 1's date. Index 1 accepts the key because its clash was
  // removed, and then index 2 finds the duplicate.
  UpdateRecord(kPhysicalInventories, Rec(kPhysicalInventories, {{1, "19990101"}, {2, "R-22"}}));
  EXPECT_EQ(ErrorCode(), 124);
  EXPECT_EQ(ReadCurrent(kPhysicalInventories), b);
  DbFlushAll();
  // Index 1 holds exactly record 2's old key at record 2, so the new key it had taken was replaced
  // by the old one.
  std::vector<std::pair<std::string, std::uint32_t>> index1 = {{b_key, 2}};
  EXPECT_EQ(ReadReferenceIndex("KVPHYIN1.NDX").entries, index1);
  EXPECT_EQ(ReadReferenceIndex("KVPHYIN2.NDX").entries.size(), 2u);
}

TEST_F(RecordOpsTest, DeleteRemovesTheRecordFromEveryIndex) {
  AppendRecord(kAcquisitions, Acquisition("INV1", "19990105", "R-22", "Zeta"));
  AppendRecord(kAcquisitions, Acquisition("INV2", "19980101", "R-12", "Acme"));
  GoTop(kAcquisitions);
  std::string record = ReadCurrent(kAcquisitions);
  double number = RecordNumber(kAcquisitions);
  DeleteRecord(kAcquisitions, record);
  EXPECT_EQ(ErrorCode(), 0);
  // The deleted record stays current at the same number, now flagged '*', and it is not removed
  // from the table.
  EXPECT_EQ(RecordNumber(kAcquisitions), number);
  EXPECT_EQ(ReadCurrent(kAcquisitions)[0], '*');
  ExpectIndexesAgree(kAcquisitions);
  // In each of the four indexes only INV2 remains, and one step past it answers 123.
  for (int index = 1; index <= 4; ++index) {
    SetIndex(kAcquisitions, index);
    GoTop(kAcquisitions);
    EXPECT_EQ(Current(kAcquisitions, 1), "INV2");
    NextRecord(kAcquisitions);
    EXPECT_EQ(ErrorCode(), 123);
  }
}

TEST_F(RecordOpsTest, SeekAndMovesOnAnEmptyTable) {
  // On an empty table, every seek and move answers 123.
  const std::function<void()> moves[] = {
      [] { SeekRecord(kRefrigerants, RecordWithField(kRefrigerants, 1, "R-22")); },
      [] { GoTop(kRefrigerants); },
      [] { GoBottom(kRefrigerants); },
      [] { NextRecord(kRefrigerants); },
      [] { PreviousRecord(kRefrigerants); },
  };
  for (const auto& move : moves) {
    // The error is cleared before each move, so each 123 comes from that move alone.
    SetError(0);
    move();
    EXPECT_EQ(ErrorCode(), 123);
  }
}

TEST_F(RecordOpsTest, SeekFindsExactPrefixNextHigherOrLast) {
  // The types are appended out of key order, so a seek must follow the index, not the record
  // numbers.
  for (const char* type : {"R-12", "R-22", "R-502", "R-134A"}) AppendRecord(kRefrigerants, Refrigerant(type));
  struct Case {
    const char* typed;
    const char* found;
  };
  const Case cases[] = {
      {"r-22", "R-22"},    // case does not matter
      {"R-5", "R-502"},    // trailing blanks dropped: a prefix finds
      {"R-13", "R-134A"},  // next higher key
      {"", "R-12"},        // blank: the first entry
      {"ZZZ", "R-502"},    // above every key: the last entry, no error
  };
  for (const Case& c : cases) {
    SeekRecord(kRefrigerants, RecordWithField(kRefrigerants, 1, c.typed));
    // Every case answers 0, including "ZZZ", which lies past every key.
    EXPECT_EQ(ErrorCode(), 0) << c.typed;
    EXPECT_EQ(Current(kRefrigerants, 1), c.found) << c.typed;
  }
}

TEST_F(RecordOpsTest, MovesStopAtEitherEndOnTheEndEntry) {
  // The records are appended as B, A, C, so key order differs from record order.
  for (const char* type : {"B", "A", "C"}) AppendRecord(kRefrigerants, Refrigerant(type));
  GoTop(kRefrigerants);
  EXPECT_EQ(Current(kRefrigerants, 1), "A");
  NextRecord(kRefrigerants);
  NextRecord(kRefrigerants);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Current(kRefrigerants, 1), "C");
  // A step past the last entry answers 123 and leaves C current.
  NextRecord(kRefrigerants);
  EXPECT_EQ(ErrorCode(), 123);
  EXPECT_EQ(Current(kRefrigerants, 1), "C");
  GoTop(kRefrigerants);
  // A step before the first entry answers 123 and leaves A current.
  PreviousRecord(kRefrigerants);
  EXPECT_EQ(ErrorCode(), 123);
  EXPECT_EQ(Current(kRefrigerants, 1), "A");
  GoBottom(kRefrigerants);
  EXPECT_EQ(Current(kRefrigerants, 1), "C");
  PreviousRecord(kRefrigerants);
  EXPECT_EQ(Current(kRefrigerants, 1), "B");
}

TEST_F(RecordOpsTest, FieldTextRereadsTheCurrentRecord) {
  AppendRecord(kRefrigerants, Refrigerant("R-22", "Acme"));
  std::string record = ReadCurrent(kRefrigerants);
  std::string changed = record;
  // "Zeta" is put into field 8 of a copy and written straight to the table through the db layer.
  DbPutField(TableHandle(kRefrigerants), 8, {}, PadRight("Zeta", 30), changed);
  double n = RecordNumber(kRefrigerants);
  DbWriteRecord(TableHandle(kRefrigerants), n, changed);  // behind the layer's back
  // FieldText returns the new vendor, so it rereads the record from the table instead of keeping
  // the text seen at append time.
  EXPECT_EQ(FieldText(kRefrigerants, 8), PadRight("Zeta", 30));
  EXPECT_EQ(ErrorCode(), 0);
}

}  // namespace
}  // namespace kelvo
