#include <functional>

#include "datastore/catalogue.h"
#include "inventory/transaction_fixture.h"

namespace kelvo {
namespace {

using test::TransactionTest;

class PhysicalInventoryTest : public TransactionTest {
 protected:
  void SetUp() override {
    TransactionTest::SetUp();
    AddRefrigerant("R-22", "100.00");
  }
  void Count(std::string_view date, std::string_view actual) {
    console_.Key(key::kF1);
    TypeDate(date);
    TypeOver("R-22", 30);
    console_.Key(key::kTab).Key(key::kTab).Type(actual).Key(key::kF10);
  }
  std::string Shown(int row) { return console_.Text(row, 27, 10); }
};

TEST_F(PhysicalInventoryTest, CountSetsTheLevelAndOnlyTheNewestMayChange) {
  Count("03-31-1993", "92");
  console_.Key(key::kF2).Then([&] {
    EXPECT_EQ(Shown(11), "    100.00");  // the books
    EXPECT_EQ(Shown(15), "     -8.00");
    EXPECT_EQ(console_.Text(1, 10, 8), " Open   ");
  });
  Tabs(4);
  console_.Type("95").Key(key::kF10).Key(key::kEsc);
  EXPECT_EQ(RunPhysicalInventory(), 0);
  EXPECT_EQ(Level("R-22"), "95.00");

  // A count on the same day or before the newest is refused.
  for (const char* date : {"03-31-1993", "01-15-1993"}) {
    Count(date, "1");
    console_.Then([&] { EXPECT_TRUE(Shows("Newer inventory on file for this refrigerant")); }).Key(' ').Key(key::kEsc);
    EXPECT_EQ(RunPhysicalInventory(), 0);
  }
  Count("06-30-1993", "90");
  console_.Key(key::kF2)
      .Key(key::kPgUp)  // the older count is closed now
      .Then([&] { EXPECT_EQ(console_.Text(1, 10, 8), " Closed "); })
      .Key(key::kF4)
      .Then([&] { EXPECT_TRUE(Shows("Cannot delete a closed record")); })
      .Key(' ')
      .Key(key::kPgDn)
      .Key(key::kF4)
      .Key('y')
      .Key(key::kEsc);
  EXPECT_EQ(RunPhysicalInventory(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Level("R-22"), "95.00");  // back to the first count
  console_.Key(key::kCtrlPgUp).Then([&] { EXPECT_EQ(console_.Text(1, 10, 8), " Open   "); }).Key(key::kEsc);
  EXPECT_EQ(RunPhysicalInventory(), 0);
  EXPECT_EQ(Column(kPhysicalInventories, 1), (std::vector<std::string>{"19930331"}));
}

// A difference too wide for its column is refused as an out-of-range level
// is, rather than stored cut with the level moved by the cut amount.
TEST_F(PhysicalInventoryTest, ADifferenceTooWideIsRefused) {
  AddRefrigerant("R-99", "9999999.99");
  console_.Key(key::kF1);
  TypeDate("03-31-1993");
  TypeOver("R-99", 30);
  console_.Key(key::kTab)
      .Key(key::kTab)
      .Type("0")
      .Key(key::kF10)
      .Then([&] { EXPECT_TRUE(Shows("Refrigerant level would be out of range")); })
      .Key(' ')
      .Key(key::kEsc);
  EXPECT_EQ(RunPhysicalInventory(), 0);
  EXPECT_EQ(Level("R-99"), "9999999.99");
  EXPECT_TRUE(Column(kPhysicalInventories, 1).empty());
}

TEST_F(PhysicalInventoryTest, RequiredFieldsInOrder) {
  struct Case {
    std::function<void()> keys;
    const char* message;
  };
  const Case cases[] = {
      {[&] { console_.Key(key::kF1); }, "You must enter a date"},
      {[&] {
         console_.Key(key::kF1);
         TypeDate("03-31-1993");
       },
       "You must enter a refrigerant type"},
      {[&] {
         console_.Key(key::kF1);
         TypeDate("03-31-1993");
         console_.Type("R-22");
       },
       "You must enter an inventory amount"},
      {[&] {
         console_.Key(key::kF1);
         TypeDate("03-31-1993");
         TypeOver("R-2", 30);
       },
       "You must enter an actual amount"},
  };
  for (const Case& c : cases) {
    c.keys();
    console_.Key(key::kF10).Then([&] { EXPECT_TRUE(Shows(c.message)) << c.message; }).Key(' ').Key(key::kEsc);
    EXPECT_EQ(RunPhysicalInventory(), 0);
    EXPECT_TRUE(console_.ScriptDone());
  }
  EXPECT_TRUE(Column(kPhysicalInventories, 1).empty());
}

// A count dated before movements already on file counts what was there on
// its date: the later movements stay open and stay in the level.
TEST_F(PhysicalInventoryTest, LaterMovementsStayInTheLevel) {
  AddRecord(kAcquisitions, {"A1", "19930410", "R-22", "     30.00"});
  AddRecord(kDisposals, {"D1", "19930412", "R-22", "      5.00"});
  AddRecord(kAcquisitions, {"A0", "19930320", "R-22", "     10.00"});
  // The level of 100 holds all three.
  Count("03-31-1993", "88");
  console_.Key(key::kF2)
      .Then([&] {
        EXPECT_EQ(Shown(11), "     75.00");  // 100 less the 25 moved after 03-31
        EXPECT_EQ(Shown(15), "     13.00");
      })
      .Key(key::kEsc);
  EXPECT_EQ(RunPhysicalInventory(), 0);
  EXPECT_EQ(Level("R-22"), "113.00");  // 88 counted, +30 -5 since
}

}  // namespace
}  // namespace kelvo
