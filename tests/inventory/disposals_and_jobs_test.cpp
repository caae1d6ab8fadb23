#include <functional>

#include "datastore/catalogue.h"
#include "inventory/transaction_fixture.h"

namespace kelvo {
namespace {

using test::TransactionTest;

class DisposalScreenTest : public TransactionTest {
 protected:
  void SetUp() override {
    TransactionTest::SetUp();
    AddRefrigerant("R-22", "25.00");
    AddRecord(kPhysicalInventories, {"19930630", "R-22", "", "25.00", "25.00", "0.00"});
  }
};

TEST_F(DisposalScreenTest, TakesTheAmountOffEvenBelowZeroAndGivesItBack) {
  console_.Key(key::kF1).Type("D1").Key(key::kTab);
  TypeDate("06-30-1993");  // the count's day: closed
  console_.Type("R-22")
      .Key(key::kTab)
      .Type("40")
      .Key(key::kF10)
      .Then([&] { EXPECT_TRUE(Shows("Date specified is prior to last inventory")); })
      .Key(' ');  // the cursor waits in the date
  TypeDate("07-01-1993");
  console_.Key(key::kF10)
      .Key(key::kF2)
      .Then([&] { EXPECT_EQ(console_.Text(8, 23, 10), "     40.00"); })
      .Key(key::kTab)
      .Key(key::kTab)
      .Key(key::kTab)
      .Type("30")
      .Key(key::kF10)
      .Key(key::kEsc);
  EXPECT_EQ(RunDisposals(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Level("R-22"), "-5.00");  // 25 - 40, then 30 in place of 40

  // A second disposal on the same invoice copies the header from table 3.
  console_.Key(key::kF1)
      .Type("D1")
      .Key(key::kTab)
      .Then([&] { EXPECT_EQ(console_.Text(4, 56, 10), "07-01-1993"); })
      .Key(key::kEsc);
  EXPECT_EQ(RunDisposals(), 0);
  console_.Key(key::kF4).Key('y').Key(key::kEsc);
  EXPECT_EQ(RunDisposals(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Level("R-22"), "25.00");
  EXPECT_TRUE(Column(kDisposals, 1).empty());
}

class JobUsageScreenTest : public TransactionTest {
 protected:
  void SetUp() override {
    TransactionTest::SetUp();
    AddRefrigerant("R-12", "10.00");
    AddRefrigerant("R-22", "20.00");
    AddRecord(kPhysicalInventories, {"19930331", "R-22", "", "20.00", "20.00", "0.00"});
    AddRecord(kCustomers, {"Diner 66", "66 Main St", "", "Tulsa", "OK", "741030000", "9185550066"});
  }
  // From field 1 of a new job to the type field (11), with the invoice,
  // date and customer typed.
  void StartJob(std::string_view invoice, std::string_view date) {
    console_.Key(key::kF1).Type(invoice).Key(key::kTab);
    TypeDate(date);
    console_.Key(key::kTab).Type("diner 66");
    Tabs(7);
  }
};

TEST_F(JobUsageScreenTest, NetQuantityMovesTheLevelBothWays) {
  StartJob("J1", "04-15-1993");
  console_.Type("R-22")
      .Key(key::kTab)
      .Type("0")
      .Key(key::kTab)
      .Type("2.5")
      .Key(key::kF10)
      .Key(key::kF2)
      .Then([&] {
        EXPECT_EQ(console_.Text(19, 59, 10), "     -2.50");
        EXPECT_EQ(console_.Text(8, 22, 8), "Diner 66");
        EXPECT_EQ(console_.Text(12, 22, 10), "74103-0000");
        EXPECT_EQ(console_.Text(12, 42, 14), "(918) 555-0066");
      })
      .Key(key::kEsc);
  EXPECT_EQ(RunJobUsage(), 0);
  EXPECT_EQ(Level("R-22"), "17.50");

  Tabs(11);
  console_.Type("1").Key(key::kTab).Type("0").Key(key::kF10).Key(key::kEsc);
  EXPECT_EQ(RunJobUsage(), 0);
  EXPECT_EQ(Level("R-22"), "21.00");  // up by 3.5

  // To R-12: R-22 gives its net quantity back, R-12 takes it.
  Tabs(10);
  TypeOver("R-12", 30);
  console_.Key(key::kF10).Key(key::kEsc);
  EXPECT_EQ(RunJobUsage(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Level("R-22"), "20.00");
  EXPECT_EQ(Level("R-12"), "11.00");
  EXPECT_EQ(Column(kJobUsage, 14), (std::vector<std::string>{"      1.00"}));
}

TEST_F(JobUsageScreenTest, ChecksInOrderAndTheClosedRule) {
  struct Case {
    std::function<void()> keys;
    const char* message;
  };
  const Case cases[] = {
      {[&] { console_.Key(key::kF1); }, "You must enter an invoice number"},
      {[&] { console_.Key(key::kF1).Type("J2"); }, "You must enter a date"},
      {[&] { StartJob("J2", "04-15-1993"); }, "You must enter a refrigerant type"},
      {[&] {
         StartJob("J2", "03-31-1993");
         console_.Type("R-22");
       },
       "Date specified is prior to last inventory"},
  };
  for (const Case& c : cases) {
    c.keys();
    console_.Key(key::kF10).Then([&] { EXPECT_TRUE(Shows(c.message)) << c.message; }).Key(' ').Key(key::kEsc);
    EXPECT_EQ(RunJobUsage(), 0);
    EXPECT_TRUE(console_.ScriptDone());
  }
  // No quantity is needed: a job of R-12 with none leaves the level alone;
  // the next job on the same invoice brings its header and customer along
  // and waits in the type field.
  StartJob("J3", "03-31-1993");
  console_.Type("R-12")
      .Key(key::kF10)
      .Type("J3")
      .Key(key::kTab)
      .Then([&] {
        EXPECT_EQ(console_.Text(4, 56, 10), "03-31-1993");
        EXPECT_EQ(console_.Text(8, 22, 8), "Diner 66");
      })
      .Type("R-22")
      .Key(key::kTab)
      .Type("5")
      .Key(key::kF10)
      .Then([&] { EXPECT_TRUE(Shows("Date specified is prior to last inventory")); })
      .Key(' ')
      .Key(key::kEsc);
  EXPECT_EQ(RunJobUsage(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Column(kJobUsage, 11), (std::vector<std::string>{"R-12"}));
  EXPECT_EQ(Level("R-12"), "10.00");
  // A job dated on the count's day, put on file by other means, shows closed.
  AddRecord(kJobUsage, {"J0", "19930331", "", "", "", "", "", "", "", "", "R-22", "", "", "      4.00"});
  console_.Key(key::kCtrlPgUp)
      .Then([&] { EXPECT_EQ(console_.Text(1, 10, 8), " Closed "); })
      .Key(key::kF4)
      .Then([&] { EXPECT_TRUE(Shows("Cannot delete a closed record")); })
      .Key(' ')
      .Key(key::kEsc);
  EXPECT_EQ(RunJobUsage(), 0);
  EXPECT_EQ(Level("R-22"), "20.00");
}

}  // namespace
}  // namespace kelvo
