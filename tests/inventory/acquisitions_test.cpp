#include <functional>
#include <optional>

#include "core/error_cell.h"
#include "datastore/catalogue.h"
#include "datastore/data_lock.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "domain/transaction_rules.h"
#include "inventory/transaction_fixture.h"
#include "screen/input.h"
#include "support/other_copy.h"

namespace kelvo {
namespace {

using test::TransactionTest;

class AcquisitionScreenTest : public TransactionTest {
 protected:
  void SetUp() override {
    TransactionTest::SetUp();
    AddRefrigerant("R-12", "50.00");
    AddRefrigerant("R-22", "100.00");
    // A count of R-22 on 03-31-1993 closes everything of R-22 up to that day.
    AddRecord(kPhysicalInventories, {"19930331", "R-22", "", "100.00", "100.00", "0.00"});
    AddRecord(kVendors, {"Cold Supply", "1 Ice Road", "", "Fargo", "ND", "581021234", "7015551234"});
  }
  // Types a whole acquisition in Add mode: invoice, date, type, amount.
  void Enter(std::string_view invoice, std::string_view date, std::string_view type, std::string_view amount) {
    console_.Key(key::kF1).Type(invoice).Key(key::kTab);
    TypeDate(date);
    console_.Type(type).Key(key::kTab).Type(amount);
  }
};

// Every save check of Add mode, in its order, with the level it leaves.
TEST_F(AcquisitionScreenTest, SaveChecksInOrder) {
  AddRefrigerant("R-99", "9500000.00");
  struct Case {
    const char* what;
    std::function<void()> keys;
    const char* message;  // nullptr: saved
    const char* level;    // of R-22 afterwards
  };
  const Case cases[] = {
      {"no invoice", [&] { console_.Key(key::kF1); }, "You must enter an invoice number", "100.00"},
      {"no date", [&] { console_.Key(key::kF1).Type("A1"); }, "You must enter a date", "100.00"},
      {"no type",
       [&] {
         console_.Key(key::kF1).Type("A1").Key(key::kTab);
         TypeDate("04-01-1993");
       },
       "You must enter a refrigerant type", "100.00"},
      {"no amount",
       [&] {
         console_.Key(key::kF1).Type("A1").Key(key::kTab);
         TypeDate("04-01-1993");
         console_.Type("R-22");
       },
       "You must enter an amount", "100.00"},
      {"type left incomplete by F10",
       [&] {
         console_.Key(key::kF1).Type("A1").Key(key::kTab);
         TypeDate("04-01-1993");
         console_.Key(key::kTab).Type("5").Key(key::kShiftTab).Type("R-2");
       },
       "Refrigerant type specified is not on file", "100.00"},
      {"on the count's day", [&] { Enter("A1", "03-31-1993", "R-22", "30"); },
       "Date specified is prior to last inventory", "100.00"},
      {"before the count", [&] { Enter("A1", "01-01-1900", "R-22", "30"); },
       "Date specified is prior to last inventory", "100.00"},
      {"the day after the count", [&] { Enter("A1", "04-01-1993", "R-22", "30"); }, nullptr, "130.00"},
      {"the same type on the same invoice",
       [&] {
         // The invoice brings its header along and the cursor waits in the type.
         console_.Key(key::kF1).Type("a1").Key(key::kTab).Type("R-22").Key(key::kTab).Type("7");
       },
       "This refrigerant is already listed under this invoice", "130.00"},
      {"more decimals than stored", [&] { Enter("A2", "11-17-2065", "R-22", "0.005"); }, nullptr, "130.01"},
      {"the largest amount", [&] { Enter("A3", "04-02-1993", "R-22", "999999.99"); }, nullptr, "1000130.00"},
      {"a level that no longer fits", [&] { Enter("A4", "04-03-1993", "R-99", "999999.99"); },
       "Refrigerant level would be out of range", "1000130.00"},
  };
  for (const Case& c : cases) {
    c.keys();
    console_.Key(key::kF10).Then([&] {
      if (c.message)
        EXPECT_TRUE(Shows(c.message)) << c.what;
      else
        EXPECT_TRUE(Shows("Open")) << c.what;
    });
    if (c.message) console_.Key(' ');
    console_.Key(key::kEsc);
    EXPECT_EQ(RunAcquisitions(), 0) << c.what;
    EXPECT_TRUE(console_.ScriptDone()) << c.what;
    EXPECT_EQ(Level("R-22"), c.level) << c.what;
  }
  EXPECT_EQ(Column(kAcquisitions, 1), (std::vector<std::string>{"A1", "A2", "A3"}));
  EXPECT_EQ(Column(kAcquisitions, 4), (std::vector<std::string>{"     30.00", "      0.01", " 999999.99"}));
  EXPECT_EQ(Level("R-12"), "50.00");
  EXPECT_EQ(Level("R-99"), "9500000.00");
}

// Another copy of the program saves while an acquisition is being saved:
// the checks are made again once this save has its turn, with the other
// save in view. A count recorded meanwhile closes its day, and a level
// moved meanwhile may leave no room for the amount; nothing of the refused
// acquisition is stored, and the other copy's save stands.
TEST_F(AcquisitionScreenTest, ChecksAgainWhatAnotherCopySavesMeanwhile) {
  ASSERT_TRUE(JoinDataDirectory(".", 0));
  AddRefrigerant("R-99", "9000000.00");
  std::optional<test::SaveUnderWay> other;
  Enter("A1", "04-10-1993", "R-22", "30");
  console_
      .Then([&] {
        other.emplace([] {
          OpenTable(kPhysicalInventories);
          std::string count = BlankRecord(kPhysicalInventories);
          const char* fields[] = {"19930415", "R-22", "", "100.00", "100.00", "0.00"};
          for (int f = 0; f < 6; ++f) SetRecordField(kPhysicalInventories, count, f + 1, fields[f]);
          AppendRecord(kPhysicalInventories, count);
        });
      })
      .Key(key::kF10)
      .Then([&] { EXPECT_TRUE(Shows("Date specified is prior to last inventory")); })
      .Key(' ')
      .Key(key::kEsc);
  EXPECT_EQ(RunAcquisitions(), 0);
  other.reset();
  Enter("A2", "04-10-1993", "R-99", "600000");
  console_
      .Then([&] {
        other.emplace([] {
          OpenTable(kRefrigerants);
          SeekRecord(kRefrigerants, RecordWithField(kRefrigerants, 1, "R-99"));
          std::string refrigerant = ReadCurrent(kRefrigerants);
          SetRecordField(kRefrigerants, refrigerant, 10, "9500000.00");
          UpdateRecord(kRefrigerants, refrigerant);
        });
      })
      .Key(key::kF10)
      .Then([&] { EXPECT_TRUE(Shows("Refrigerant level would be out of range")); })
      .Key(' ')
      .Key(key::kEsc);
  EXPECT_EQ(RunAcquisitions(), 0);
  other.reset();
  EXPECT_TRUE(console_.ScriptDone());
  LeaveDataDirectory();
  EXPECT_TRUE(Column(kAcquisitions, 1).empty());
  EXPECT_EQ(Level("R-22"), "100.00");
  EXPECT_EQ(Level("R-99"), "9500000.00");
}

// A level that would not fit, should it reach the moves past the checks,
// fails the whole save: no transaction is kept without its level moved.
TEST_F(AcquisitionScreenTest, ALevelThatDoesNotFitFailsTheSave) {
  AddRefrigerant("R-99", "9999999.00");
  ASSERT_EQ(OpenTable(kRefrigerants), 0);
  {
    SaveUnit unit;
    EXPECT_FALSE(ApplyLevelMoves(
        {LevelMove{"R-22", Quantity::FromCents(500), true}, LevelMove{"R-99", Quantity::FromCents(100), true}}));
    EXPECT_EQ(ErrorCode(), 110);
  }
  SetError(0);
  CloseAllTables();
  EXPECT_EQ(Level("R-22"), "100.00");
  EXPECT_EQ(Level("R-99"), "9999999.00");
}

// Amounts and dates the fields refuse as they are left: nothing is stored.
TEST_F(AcquisitionScreenTest, FieldsRefuseBadAmountsAndDates) {
  struct Case {
    std::function<void()> keys;
    const char* message;
  };
  const Case cases[] = {
      {[&] {
         console_.Key(key::kF1).Type("A1").Key(key::kTab).Key(key::kTab).Key(key::kTab).Type("1000000").Key(key::kTab);
       },
       "Invalid entry - please try again!"},
      {[&] {
         console_.Key(key::kF1).Type("A1").Key(key::kTab).Key(key::kTab).Key(key::kTab).Type("-5").Key(key::kTab);
       },
       "Invalid entry - please try again!"},
      {[&] {
         console_.Key(key::kF1).Type("A1").Key(key::kTab);
         TypeDate("02-30-1993");
       },
       "Invalid date - please try again!"},
      {[&] {
         console_.Key(key::kF1).Type("A1").Key(key::kTab);
         TypeDate("11-18-2065");
       },
       "Invalid date - please try again!"},
  };
  for (const Case& c : cases) {
    c.keys();
    console_.Then([&] { EXPECT_TRUE(Shows(c.message)) << c.message; }).Key(' ').Key(key::kF10).Key(' ').Key(key::kEsc);
    EXPECT_EQ(RunAcquisitions(), 0);
    EXPECT_TRUE(console_.ScriptDone());
  }
  EXPECT_TRUE(Column(kAcquisitions, 1).empty());
  EXPECT_EQ(Level("R-22"), "100.00");
}

// A delete is checked again once it has its turn, as a save is: another
// copy's save while the question was on the screen may leave the level no
// room to give the amount back. Nothing is deleted, and the other copy's
// save stands.
TEST_F(AcquisitionScreenTest, ChecksADeleteAgainWithWhatAnotherCopySavedMeanwhile) {
  ASSERT_TRUE(JoinDataDirectory(".", 0));
  Enter("B7", "04-10-1993", "R-22", "30");
  console_.Key(key::kF10).Key(key::kEsc);
  EXPECT_EQ(RunAcquisitions(), 0);
  ASSERT_EQ(Level("R-22"), "130.00");
  std::optional<test::SaveUnderWay> other;
  console_
      .Then([&] {
        other.emplace([] {
          OpenTable(kRefrigerants);
          SeekRecord(kRefrigerants, RecordWithField(kRefrigerants, 1, "R-22"));
          std::string refrigerant = ReadCurrent(kRefrigerants);
          SetRecordField(kRefrigerants, refrigerant, 10, "-999990.00");
          UpdateRecord(kRefrigerants, refrigerant);
        });
      })
      .Key(key::kF4)
      .Then([&] { EXPECT_TRUE(Shows("Really want to delete this record?")); })
      .Key('y')
      .Then([&] { EXPECT_TRUE(Shows("Refrigerant level would be out of range")); })
      .Key(' ')
      .Key(key::kEsc);
  EXPECT_EQ(RunAcquisitions(), 0);
  other.reset();
  EXPECT_TRUE(console_.ScriptDone());
  LeaveDataDirectory();
  EXPECT_EQ(Column(kAcquisitions, 1), (std::vector<std::string>{"B7"}));
  EXPECT_EQ(Level("R-22"), "-999990.00");
}

TEST_F(AcquisitionScreenTest, ChangesAndDeletesMoveTheLevel) {
  Enter("B7", "04-10-1993", "R-22", "30");
  console_.Key(key::kF10)
      .Key(key::kF2)
      .Then([&] {
        EXPECT_EQ(ModeLabel(), " Browse ");
        EXPECT_EQ(console_.Text(1, 10, 8), " Open   ");
      })
      .Key(key::kTab)
      .Key(key::kTab)
      .Key(key::kTab)
      .Type("25")
      .Key(key::kF10);
  console_.Key(key::kEsc);
  EXPECT_EQ(RunAcquisitions(), 0);
  EXPECT_EQ(Level("R-22"), "125.00");  // 100 + 25

  // Moving it to R-12 (typed in part and completed) gives R-22 its 25 back.
  console_.Key(key::kTab).Key(key::kTab);
  TypeOver("r-1", 30);
  console_.Then([&] { EXPECT_EQ(console_.Text(6, 23, 4), "R-12"); }).Key(key::kF10).Key(key::kEsc);
  EXPECT_EQ(RunAcquisitions(), 0);
  EXPECT_EQ(Level("R-22"), "100.00");
  EXPECT_EQ(Level("R-12"), "75.00");

  console_.Key(key::kF4)
      .Then([&] { EXPECT_TRUE(Shows("Really want to delete this record?")); })
      .Key('y')
      .Then([&] { EXPECT_EQ(ModeLabel(), "  Add   "); })
      .Key(key::kEsc);
  EXPECT_EQ(RunAcquisitions(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Level("R-12"), "50.00");
  EXPECT_TRUE(Column(kAcquisitions, 1).empty());
}

// Browse and Search mode light the current search order's label (F5 moves
// it); Add mode lights instead the label of a field with a list while the
// cursor is in it.
TEST_F(AcquisitionScreenTest, LabelsMarkTheSearchOrderOrAList) {
  constexpr int kNormal = 31, kLit = 159;
  auto lit = [&](int row, int col) { return console_.AttrAt(row, col) == kLit; };
  Enter("B7", "04-10-1993", "R-22", "30");
  console_.Key(key::kF10)
      .Key(key::kF2)
      .Then([&] {
        EXPECT_EQ(ModeLabel(), " Browse ");
        EXPECT_TRUE(lit(4, 11));  // invoice order
        EXPECT_EQ(console_.AttrAt(6, 4), kNormal);
      })
      .Key(key::kF5)
      .Then([&] {
        EXPECT_EQ(console_.AttrAt(4, 11), kNormal);
        EXPECT_TRUE(lit(6, 4));  // type order
      })
      .Key(key::kF1)
      .Then([&] {
        EXPECT_EQ(ModeLabel(), "  Add   ");
        EXPECT_EQ(console_.AttrAt(4, 11), kNormal);
        EXPECT_EQ(console_.AttrAt(6, 4), kNormal);
      })
      .Key(key::kTab)
      .Key(key::kTab)
      .Then([&] { EXPECT_TRUE(lit(6, 4)); })  // the type field offers a list
      .Key(key::kTab)
      .Then([&] { EXPECT_EQ(console_.AttrAt(6, 4), kNormal); })
      .Key(key::kEsc);
  EXPECT_EQ(RunAcquisitions(), 0);
  EXPECT_TRUE(console_.ScriptDone());
}

TEST_F(AcquisitionScreenTest, ClosedRecordsCanBeNeitherChangedNorDeleted) {
  AddRecord(kAcquisitions, {"OLD", "19930331", "R-22", "     40.00"});
  console_.Then([&] { EXPECT_EQ(console_.Text(1, 10, 8), " Closed "); })
      .Key(key::kTab)
      .Key(key::kTab)
      .Key(key::kTab)
      .Type("1")
      .Key(key::kF10)
      .Then([&] { EXPECT_TRUE(Shows("Cannot modify a closed record")); })
      .Key(' ')
      .Then([&] { EXPECT_TRUE(Shows("40.00")) << "the stored amount is shown again"; })
      .Key(key::kF4)
      .Then([&] { EXPECT_TRUE(Shows("Cannot delete a closed record")); })
      .Key(' ')
      .Key(key::kEsc);
  EXPECT_EQ(RunAcquisitions(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Column(kAcquisitions, 4), (std::vector<std::string>{"     40.00"}));
  EXPECT_EQ(Level("R-22"), "100.00");
}

TEST_F(AcquisitionScreenTest, InvoiceAndVendorDetailsAreCopied) {
  console_.Key(key::kF1).Type("C1").Key(key::kTab);
  TypeDate("04-05-1993");
  console_.Type("R-22")
      .Key(key::kTab)
      .Type("10")
      .Key(key::kTab)
      .Type("cold supply")
      .Key(key::kTab)
      .Then([&] {
        EXPECT_EQ(console_.Text(10, 23, 11), "Cold Supply");
        EXPECT_EQ(console_.Text(14, 23, 10), "58102-1234");
        EXPECT_EQ(console_.Text(14, 43, 14), "(701) 555-1234");
      })
      .Key(key::kF10)
      // A second refrigerant on the same invoice: the header comes along
      // and the cursor waits in the type field.
      .Type("c1")
      .Key(key::kTab)
      .Then([&] {
        EXPECT_EQ(console_.Text(4, 56, 10), "04-05-1993");
        EXPECT_EQ(console_.Text(13, 23, 5), "Fargo");
      })
      .Type("R-12")
      .Key(key::kTab)
      .Type("5")
      .Key(key::kF10)
      .Key(key::kEsc);
  EXPECT_EQ(RunAcquisitions(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Column(kAcquisitions, 3), (std::vector<std::string>{"R-12", "R-22"}));
  EXPECT_EQ(Column(kAcquisitions, 10), (std::vector<std::string>{"581021234", "581021234"}));
  EXPECT_EQ(Column(kAcquisitions, 11), (std::vector<std::string>{"7015551234", "7015551234"}));
  EXPECT_EQ(Level("R-12"), "55.00");
  EXPECT_EQ(Level("R-22"), "110.00");
}

TEST_F(AcquisitionScreenTest, NoRefrigerantsNoScreen) {
  OpenDataFiles();
  SetIndex(kRefrigerants, 1);
  GoTop(kRefrigerants);
  for (int i = 0; i < 2; ++i) {
    std::string r = ReadCurrent(kRefrigerants);
    DeleteRecord(kRefrigerants, r);
    GoTop(kRefrigerants);
  }
  SetError(0);
  CloseAllTables();
  console_.Then([&] { EXPECT_TRUE(Shows("No refrigerant records on file")); }).Key(' ');
  EXPECT_EQ(RunAcquisitions(), 0);
  EXPECT_TRUE(console_.ScriptDone());
}

}  // namespace
}  // namespace kelvo

namespace kelvo {
namespace {

// A transaction whose refrigerant is no longer on file (its level is
// gone): it cannot be saved under that type, it can be moved to a type on
// file, and it can be deleted; no other level moves.
TEST_F(AcquisitionScreenTest, ARecordWhoseRefrigerantIsGone) {
  AddRecord(kAcquisitions, {"X1", "19930501", "R-77", "     12.00"});
  AddRecord(kAcquisitions, {"X2", "19930502", "R-77", "      3.00"});
  console_.Key(key::kF10)
      .Then([&] { EXPECT_TRUE(Shows("Refrigerant type specified is not on file")); })
      .Key(' ');  // the cursor waits in the type
  TypeOver("R-12", 30);
  console_.Key(key::kF10).Key(key::kPgDn).Key(key::kF4).Key('y').Key(key::kEsc);
  EXPECT_EQ(RunAcquisitions(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Column(kAcquisitions, 1), (std::vector<std::string>{"X1"}));
  EXPECT_EQ(Column(kAcquisitions, 3), (std::vector<std::string>{"R-12"}));
  EXPECT_EQ(Level("R-12"), "62.00");
  EXPECT_EQ(Level("R-22"), "100.00");
}

}  // namespace
}  // namespace kelvo
