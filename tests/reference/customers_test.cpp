/*
 * Drives the customer screen with scripted keys and checks what it shows and stores. It covers
 * searching in name and contract order, with the current order's label lit, and refusals for a
 * missing or duplicate name. It also covers how an address change is copied into job usage
 * records, and that random keys and clicks leave the files consistent. Each test queues keys and
 * `Then` checks on `console_`, then `RunCustomers` plays that script over the tables, and the test
 * reads columns once it returns.
 */
#include "reference/customers.h"

#include <algorithm>
#include <random>

#include "core/error_cell.h"
#include "core/text.h"
#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "reference_fixture.h"
#include "screen/input.h"
#include "shell/ui/window.h"

namespace kelvo {
namespace {

constexpr int kNameRow = 4, kFieldCol = 27, kContractRow = 17, kContractCol = 47;
using Strings = std::vector<std::string>;

class CustomerScreenTest : public test::ReferenceScreenTest {
 protected:
  void SetUp() override {
    ReferenceScreenTest::SetUp();
    BeginSession();
  }
  // The name field is 30 wide; trailing blanks are trimmed so the bare name can be compared.
  std::string ShownName() { return TrimRight(console_.Text(kNameRow, kFieldCol, 30)); }
  // The label of the current search order carries attribute 159 and the other label 31: order 1's
  // label is at row 4, column 11, and order 2's at row 17, column 45.
  void ExpectOrderLit(int order) {
    EXPECT_EQ(console_.AttrAt(4, 11), order == 1 ? 159 : 31);
    EXPECT_EQ(console_.AttrAt(17, 45), order == 2 ? 159 : 31);
  }
  // End followed by `length` Backspaces erases the last `length` characters, so `length` must
  // match the text in the field, for example 9 for "1 Main St".
  void ReplaceText(int length, const std::string& text) {
    console_.Key(key::kEnd);
    for (int i = 0; i < length; ++i) console_.Key(key::kBackspace);
    console_.Type(text);
  }
  // The customer's name and address go in the fourth and fifth fields, which the tests read back
  // as columns 4 and 5.
  void Usage(const std::string& invoice, const std::string& name, const std::string& address) {
    AddRecord(kJobUsage,
              {invoice, "19930101", "Lee", name, address, "", "Dayton", "OH", "454020000", "9375550100", "R-22"});
  }
};

// The records are added so that contract order (C-100, C-200) is the reverse of name order. In
// contract order, PgUp from Acme Dairy therefore reaches Baker Hall.
TEST_F(CustomerScreenTest, SearchOrdersByNameAndContract) {
  AddRecord(kCustomers, {"Acme Dairy", "", "", "", "", "", "", "", "", "C-200"});
  AddRecord(kCustomers, {"Baker Hall", "", "", "", "", "", "", "", "", "C-100"});
  console_
      .Then([&] {
        ExpectOrderLit(1);
        EXPECT_EQ(ShownName(), "Acme Dairy");
      })
      .Key(key::kF5)  // Browse: the record stays, now in contract order
      .Then([&] {
        ExpectOrderLit(2);
        EXPECT_EQ(ShownName(), "Acme Dairy");
      })
      .Key(key::kPgUp)
      .Then([&] { EXPECT_EQ(ShownName(), "Baker Hall"); })
      // Add mode: no name but a contract number searches by it.
      .Key(key::kF1);
  // Nine Tabs move the cursor from the name to the contract number.
  for (int i = 0; i < 9; ++i) console_.Key(key::kTab);
  console_.Type("C-2")
      .Key(key::kF10)
      .Then([&] {
        EXPECT_EQ(ModeLabel(), " Browse ");
        EXPECT_EQ(ShownName(), "Acme Dairy");
      })
      .Key(key::kF3)
      .Key(key::kF10)  // nothing typed
      .Then([&] { EXPECT_NE(Find("You must enter a customer name").first, 0); })
      .Key(' ')
      // F8 lists only in the current order's search field (the cursor is
      // on the name now).
      .Key(key::kF8)
      .Then([&] { EXPECT_EQ(Find("C-100").first, 0); });
  // With the cursor on the contract field, F8 lists contract numbers, and the first entry, C-100,
  // shows at row 4, column 50.
  for (int i = 0; i < 9; ++i) console_.Key(key::kTab);
  console_.Key(key::kF8)
      .Then([&] { EXPECT_EQ(console_.Text(4, 50, 5), "C-100"); })
      .Key(key::kEnter)
      .Then([&] {
        EXPECT_EQ(ShownName(), "Baker Hall");
        EXPECT_EQ(console_.Text(kContractRow, kContractCol, 5), "C-100");
      })
      .Key(key::kF5)
      .Then([&] { ExpectOrderLit(1); })
      .Key(key::kF1)
      .Key(key::kF10)  // order 1: a name is needed
      .Then([&] { EXPECT_NE(Find("You must enter a customer name").first, 0); })
      .Key(' ')
      .Type("acme dairy")
      .Key(key::kF10)
      .Then([&] { EXPECT_NE(Find("This customer is already on file").first, 0); })
      .Key(' ')
      .Key(key::kEsc);
  // Both refused adds stored nothing, so only the two starting names remain.
  EXPECT_EQ(RunCustomers(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Column(kCustomers, 1), (Strings{"Acme Dairy", "Baker Hall"}));
}

// Acme Dairy's address changes from "1 Main St" to "2 High St". The copies in J1 and J2 follow,
// and J3's different address stops the walk, so J4 keeps the old address even though it matches.
// J5 belongs to another customer and is left alone. No name in column 4 changes.
TEST_F(CustomerScreenTest, ChangeReachesJobUsageUpToTheFirstDifferentCopy) {
  AddRecord(kCustomers, {"Acme Dairy", "1 Main St", "", "Dayton", "OH", "454020000", "9375550100"});
  AddRecord(kCustomers, {"Acme Farm", "1 Main St", "", "Dayton", "OH", "454020000", "9375550100"});
  Usage("J1", "Acme Dairy", "1 Main St");
  Usage("J2", "Acme Dairy", "1 Main St");
  Usage("J3", "Acme Dairy", "9 Side St");  // a copy typed differently ends the walk
  Usage("J4", "Acme Dairy", "1 Main St");
  Usage("J5", "Acme Farm", "1 Main St");
  // One Tab moves the cursor from the name to the first address field.
  console_.Key(key::kTab);
  ReplaceText(9, "2 High St");
  console_.Key(key::kF10).Key(key::kEsc);
  EXPECT_EQ(RunCustomers(), 0);
  EXPECT_EQ(Column(kJobUsage, 5), (Strings{"2 High St", "2 High St", "9 Side St", "1 Main St", "1 Main St"}));
  EXPECT_EQ(Column(kJobUsage, 4), (Strings{"Acme Dairy", "Acme Dairy", "Acme Dairy", "Acme Dairy", "Acme Farm"}));
}

// The first job usage copy holds a different address, so the rename reaches no copy. A contact
// change and a deletion reach no copy either.
TEST_F(CustomerScreenTest, RenameWithADifferentFirstCopyContactChangeAndDeletionReachNothing) {
  AddRecord(kCustomers, {"Acme Dairy", "1 Main St", "", "Dayton", "OH", "454020000", "9375550100"});
  Usage("J1", "Acme Dairy", "Old Road");
  Usage("J2", "Acme Dairy", "1 Main St");
  // The bytes of every transaction file are kept so that later runs can show none of them changed.
  auto before = TransactionFiles();
  ReplaceText(10, "Acme Dairy Co");
  for (int i = 0; i < 7; ++i) console_.Key(key::kTab);  // the contact
  console_.Type("Ann Lee").Key(key::kF10).Key(key::kEsc);
  EXPECT_EQ(RunCustomers(), 0);
  EXPECT_EQ(Changed(before, TransactionFiles()), Strings{});
  EXPECT_EQ(Column(kCustomers, 1), (Strings{"Acme Dairy Co"}));
  EXPECT_EQ(Column(kCustomers, 8), (Strings{"Ann Lee"}));
  // F4 asks for confirmation, 'y' deletes, and a second run plays these keys over the same files.
  console_.Key(key::kF4).Key('y').Key(key::kEsc);
  EXPECT_EQ(RunCustomers(), 0);
  EXPECT_EQ(Changed(before, TransactionFiles()), Strings{});
  EXPECT_TRUE(Column(kCustomers, 1).empty());
}

}  // namespace
}  // namespace kelvo

namespace kelvo {
namespace {

// Any key or click at any moment on the screen with two search orders and
// copies in job usage: no data error, and the customer table's unique index
// holds exactly the live names, in order.
TEST_F(CustomerScreenTest, RandomKeysKeepTheFilesConsistent) {
  // All three customers share contract C-1, so the contract order holds duplicates. Each customer
  // has exactly one job usage copy.
  for (const char* name : {"Acme", "Baker", "Cole"}) {
    AddRecord(kCustomers, {name, "1 Main St", "", "Dayton", "OH", "454020000", "9375550100", "", "", "C-1"});
    Usage(std::string("J-") + name, name, "1 Main St");
  }
  const int keys[] = {key::kF1,
                      key::kF2,
                      key::kF3,
                      key::kF4,
                      key::kF5,
                      key::kF8,
                      key::kF10,
                      key::kPgUp,
                      key::kPgDn,
                      key::kCtrlPgUp,
                      key::kCtrlPgDn,
                      key::kUp,
                      key::kDown,
                      key::kHome,
                      key::kEnd,
                      key::kDel,
                      key::kTab,
                      key::kShiftTab,
                      key::kEnter,
                      key::kBackspace,
                      key::kEsc,
                      'y',
                      'n',
                      'A',
                      'c',
                      'C',
                      '-',
                      '1',
                      '2',
                      ' '};
  // The fixed seed makes every round repeatable, and `trail` records the keys and clicks so a
  // failing round can be replayed.
  std::mt19937 rng(20261213);
  for (int round = 0; round < 150; ++round) {
    std::string trail;
    for (int i = 0; i < 80; ++i) {
      // About one event in twelve is a click at a random row from 1 to 25 and column from 1 to 80.
      if (rng() % 12 == 0) {
        int r = 1 + static_cast<int>(rng() % 25), c = 1 + static_cast<int>(rng() % 80);
        console_.Click(r, c);
        trail += " click(" + std::to_string(r) + "," + std::to_string(c) + ")";
      } else {
        int k = keys[rng() % std::size(keys)];
        console_.Key(k);
        trail += " " + std::to_string(k);
      }
    }
    // A run that returns 0 is started again on the keys left. When the script runs out,
    // `HeadlessScriptEnded` is thrown and the round ends, so `FAIL` is reached only when a run
    // returns nonzero.
    try {
      while (RunCustomers() == 0) {
      }
      FAIL() << "a data error in round " << round << ": " << ErrorCode() << "\nkeys:" << trail;
    } catch (const HeadlessScriptEnded&) {
    }
    // Tables, windows and the error cell are reset so that no round inherits state from the one
    // before.
    CloseAllTables();
    ResetWindows();
    SetError(0);
  }
  Strings by_name = Column(kCustomers, 1);
  Strings sorted = by_name;
  // The expected order compares names upper-cased and padded to 30 characters, which makes "acme"
  // and "ACME" equal and lets a shorter name sort before a longer one that begins with it.
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return UpperCase(PadRight(a, 30)) < UpperCase(PadRight(b, 30));
  });
  EXPECT_EQ(by_name, sorted);
  // Reading column 1 with the extra argument 2 must give as many entries as there are live names.
  EXPECT_EQ(Column(kCustomers, 1, 2).size(), by_name.size());
  EXPECT_EQ(Column(kJobUsage, 1, 2).size(), 3u);  // no job usage record lost or doubled
}

}  // namespace
}  // namespace kelvo
