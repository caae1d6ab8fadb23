#include "reference/vendors.h"

#include "core/error_cell.h"
#include "core/text.h"
#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "datastore/data_lock.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "reference_fixture.h"
#include "screen/input.h"
#include "support/dbase_reference.h"
#include "support/other_copy.h"

namespace kelvo {
namespace {

constexpr int kNameRow = 4, kFieldCol = 27;

class VendorScreenTest : public test::ReferenceScreenTest {
 protected:
  void SetUp() override {
    ReferenceScreenTest::SetUp();
    BeginSession();
  }
  std::string ShownName() { return TrimRight(console_.Text(kNameRow, kFieldCol, 30)); }
  // Refrigerants and transactions that name Zenith Gas (address 1 Dock Rd,
  // ZIP 62701-0000, telephone (800) 555-0000) or someone else.
  void FillCopies() {
    AddRecord(kVendors, {"Acme Supply", "2 Mill Ln", "", "Dayton", "OH", "454020000", "9375550100"});
    AddRecord(kVendors, {"Zenith Gas", "1 Dock Rd", "", "Springfield", "IL", "627010000", "8005550000", "12"});
    AddRecord(kRefrigerants, {"R-12", "", "", "", "", "", "", "Zenith Gas", "8005550000"});
    AddRecord(kRefrigerants, {"R-22", "", "", "", "", "", "", "ZENITH GAS", "8005550000"});
    AddRecord(kRefrigerants, {"R-502", "", "", "", "", "", "", "Acme Supply", "9375550100"});
    AddRecord(kAcquisitions, {"A1", "19930101", "R-12", "10.00", "Zenith Gas", "1 Dock Rd", "", "Springfield", "IL",
                              "627010000", "8005550000"});
    AddRecord(kAcquisitions, {"A2", "19930102", "R-22", "10.00", "Acme Supply", "2 Mill Ln", "", "Dayton", "OH",
                              "454020000", "9375550100"});
    AddRecord(kAcquisitions, {"A3", "19930103", "R-22", "10.00", "Zenith Gas", "1 Dock Rd", "", "Springfield", "IL",
                              "627010000", "8005550000"});
    AddRecord(kDisposals, {"D1", "19930104", "R-12", "5.00", "Zenith Gas", "1 Dock Rd", "", "Springfield", "IL",
                           "627010000", "8005550000"});
  }
  // Empties the text of `length` characters of the field the cursor is in
  // and types another.
  void ReplaceText(int length, const std::string& text) {
    console_.Key(key::kEnd);
    for (int i = 0; i < length; ++i) console_.Key(key::kBackspace);
    console_.Type(text);
  }
  // Browse opens on Acme Supply; PgDn goes to Zenith Gas.
  void BrowseZenith() {
    console_.Key(key::kPgDn).Then([&] { EXPECT_EQ(ShownName(), "Zenith Gas"); });
  }
};

TEST_F(VendorScreenTest, RequiredNameDuplicateAndSearchByList) {
  console_.Key(key::kF10)
      .Then([&] { EXPECT_NE(Find("You must enter a vendor name").first, 0); })
      .Key(' ')
      .Type("Zenith Gas")
      .Key(key::kF10)
      .Type("Acme Supply")
      .Key(key::kF10)
      .Type("ZENITH GAS")
      .Key(key::kF10)
      .Then([&] { EXPECT_NE(Find("This vendor is already on file").first, 0); })
      .Key(' ')
      .Then([&] { EXPECT_EQ(ShownName(), "ZENITH GAS"); })  // kept for correction
      .Key(key::kF8)                                        // no list in Add mode
      .Then([&] { EXPECT_EQ(Find("Acme Supply").first, 0); })
      .Key(key::kF3)
      .Key(key::kF10)  // nothing typed
      .Then([&] { EXPECT_NE(Find("You must enter a vendor name").first, 0); })
      .Key(' ')
      .Key(key::kF8)
      .Then([&] { EXPECT_EQ(console_.Text(5, 50, 10), "Zenith Gas"); })
      .Key(key::kDown)
      .Key(key::kEnter)  // the search runs at once
      .Then([&] {
        EXPECT_EQ(ModeLabel(), " Browse ");
        EXPECT_EQ(ShownName(), "Zenith Gas");
      })
      .Key(key::kEsc);
  EXPECT_EQ(RunVendors(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Column(kVendors, 1), (std::vector<std::string>{"Acme Supply", "Zenith Gas"}));
}

// Zenith Gas as the current vendor of another copy of the program.
void SeekZenith() {
  ASSERT_EQ(OpenTable(kVendors), 0);
  SetIndex(kVendors, 1);
  SeekRecord(kVendors, RecordWithField(kVendors, 1, "Zenith Gas"));
}

// A record another user changed or deleted while it was on the screen: F10
// stores nothing over it, says so, and shows what is on file now.
TEST_F(VendorScreenTest, AnotherUsersChangeOrDeletionIsNotOverwritten) {
  ASSERT_TRUE(JoinDataDirectory(".", 0));
  FillCopies();
  BrowseZenith();
  console_.Then([] {
    test::InAnotherCopy([] {
      SeekZenith();
      std::string record = ReadCurrent(kVendors);
      SetRecordField(kVendors, record, 7, "8005559999");
      UpdateRecord(kVendors, record);
    });
  });
  console_.Key(key::kEnd)
      .Type(" Co")
      .Key(key::kF10)
      .Then([&] { EXPECT_NE(Find("The record was changed by another user").first, 0); })
      .Key(' ')
      .Then([&] {
        EXPECT_EQ(ModeLabel(), " Browse ");
        EXPECT_EQ(ShownName(), "Zenith Gas");
        EXPECT_NE(Find("555-9999").first, 0);
      })
      .Then([] {
        test::InAnotherCopy([] {
          SeekZenith();
          DeleteRecord(kVendors, ReadCurrent(kVendors));
        });
      })
      .Key(key::kEnd)
      .Type(" Co")
      .Key(key::kF10)
      .Then([&] { EXPECT_NE(Find("The record was deleted by another user").first, 0); })
      .Key(' ')
      .Then([&] { EXPECT_EQ(ShownName(), "Acme Supply"); })
      .Key(key::kEsc);
  EXPECT_EQ(RunVendors(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  LeaveDataDirectory();
  test::RefTable vendors = test::ReadReferenceTable(TableFileName(kVendors));
  ASSERT_EQ(vendors.records.size(), 2u);
  EXPECT_EQ(vendors.records[1][0], '*');  // deleted, and not written back
  EXPECT_NE(vendors.records[1].find("Zenith Gas "), std::string::npos);
  EXPECT_NE(vendors.records[1].find("8005559999"), std::string::npos);
}

// Another user's save of a different record while this one is on the
// screen is no change to it: F10 stores it without a word, and the other
// save stands.
TEST_F(VendorScreenTest, AnotherUsersSaveOfAnotherRecordDoesNotStopThisOne) {
  ASSERT_TRUE(JoinDataDirectory(".", 0));
  AddRecord(kVendors, {"Acme Supply", "2 Mill Ln", "", "Dayton", "OH", "454020000", "9375550100"});
  AddRecord(kVendors, {"Zenith Gas", "1 Dock Rd", "", "Springfield", "IL", "627010000", "8005550000", "12"});
  BrowseZenith();
  console_.Then([] {
    test::InAnotherCopy([] {
      ASSERT_EQ(OpenTable(kVendors), 0);
      SetIndex(kVendors, 1);
      SeekRecord(kVendors, RecordWithField(kVendors, 1, "Acme Supply"));
      std::string record = ReadCurrent(kVendors);
      SetRecordField(kVendors, record, 7, "9375559999");
      UpdateRecord(kVendors, record);
    });
  });
  console_.Key(key::kTab)
      .Key(key::kEnd)
      .Type(" Unit 5")
      .Key(key::kF10)
      .Then([&] {
        EXPECT_EQ(Find("by another user").first, 0) << "an unchanged record was refused";
        EXPECT_EQ(ModeLabel(), " Browse ");
        EXPECT_EQ(ShownName(), "Zenith Gas");
      })
      .Key(key::kEsc);
  EXPECT_EQ(RunVendors(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  LeaveDataDirectory();
  test::RefTable vendors = test::ReadReferenceTable(TableFileName(kVendors));
  ASSERT_EQ(vendors.records.size(), 2u);
  EXPECT_NE(vendors.records[0].find("9375559999"), std::string::npos) << "the other user's save was lost";
  EXPECT_NE(vendors.records[1].find("1 Dock Rd Unit 5"), std::string::npos) << "this save was not stored";
  EXPECT_NE(vendors.records[1].find("8005550000"), std::string::npos);
}

TEST_F(VendorScreenTest, RenameReachesRefrigerantsAcquisitionsAndDisposals) {
  FillCopies();
  BrowseZenith();
  console_.Key(key::kEnd)
      .Type(" Co")
      .Key(key::kF10)
      .Then([&] { EXPECT_EQ(ShownName(), "Zenith Gas Co"); })
      .Key(key::kEsc);
  EXPECT_EQ(RunVendors(), 0);
  EXPECT_EQ(Column(kRefrigerants, 8), (std::vector<std::string>{"Zenith Gas Co", "Zenith Gas Co", "Acme Supply"}));
  EXPECT_EQ(Column(kAcquisitions, 5), (std::vector<std::string>{"Zenith Gas Co", "Acme Supply", "Zenith Gas Co"}));
  EXPECT_EQ(Column(kDisposals, 5), (std::vector<std::string>{"Zenith Gas Co"}));
  EXPECT_EQ(Column(kAcquisitions, 10), (std::vector<std::string>{"627010000", "454020000", "627010000"}));
}

TEST_F(VendorScreenTest, NewAddressAndTelephoneReachTheCopies) {
  FillCopies();
  BrowseZenith();
  console_.Key(key::kTab);
  ReplaceText(9, "9 Pier Rd");
  for (int i = 0; i < 4; ++i) console_.Key(key::kTab);  // to the ZIP code
  // A ZIP code typed in full moves on to the telephone by itself.
  console_.Type("627029999").Type("8005551111").Key(key::kF10).Key(key::kEsc);
  EXPECT_EQ(RunVendors(), 0);
  EXPECT_EQ(Column(kAcquisitions, 6), (std::vector<std::string>{"9 Pier Rd", "2 Mill Ln", "9 Pier Rd"}));
  EXPECT_EQ(Column(kAcquisitions, 10), (std::vector<std::string>{"627029999", "454020000", "627029999"}));
  EXPECT_EQ(Column(kAcquisitions, 11), (std::vector<std::string>{"8005551111", "9375550100", "8005551111"}));
  EXPECT_EQ(Column(kDisposals, 11), (std::vector<std::string>{"8005551111"}));
  EXPECT_EQ(Column(kRefrigerants, 9), (std::vector<std::string>{"8005551111", "8005551111", "9375550100"}));
  // The name is written with the telephone, in the vendor's own capitals.
  EXPECT_EQ(Column(kRefrigerants, 8), (std::vector<std::string>{"Zenith Gas", "Zenith Gas", "Acme Supply"}));
}

// Edits that change nothing another table copies, a rename onto a name on
// file and a deletion leave every other file as it was.
TEST_F(VendorScreenTest, ChangesNoOtherTableCopiesLeaveThemAlone) {
  FillCopies();
  auto before = TransactionFiles();
  BrowseZenith();
  for (int i = 0; i < 7; ++i) console_.Key(key::kTab);     // extension 1
  console_.Type("345").Key(key::kTab).Type("8005552222");  // telephone 2, full: on to extension 2
  console_.Key(key::kTab).Type("Ann Lee").Key(key::kF10);
  // Renamed onto a vendor on file, whatever the case: refused.
  ReplaceText(10, "ACME SUPPLY");
  console_.Key(key::kF10)
      .Then([&] { EXPECT_NE(Find("This vendor is already on file").first, 0); })
      .Key(' ')
      .Key(key::kCtrlPgDn)  // back to the stored record
      .Then([&] { EXPECT_EQ(ShownName(), "Zenith Gas"); })
      .Key(key::kEsc);
  EXPECT_EQ(RunVendors(), 0);
  EXPECT_EQ(Changed(before, TransactionFiles()), (std::vector<std::string>{}));
  EXPECT_EQ(Column(kVendors, 1), (std::vector<std::string>{"Acme Supply", "Zenith Gas"}));
  EXPECT_EQ(Column(kVendors, 8), (std::vector<std::string>{"", "345"}));
  EXPECT_EQ(Column(kVendors, 9), (std::vector<std::string>{"", "8005552222"}));
  EXPECT_EQ(Column(kVendors, 11), (std::vector<std::string>{"", "Ann Lee"}));
  // Deleting a vendor that transactions still name deletes nothing else.
  console_.Then([&] { EXPECT_EQ(ShownName(), "Zenith Gas"); }).Key(key::kF4).Key('y').Key(key::kEsc);
  EXPECT_EQ(RunVendors(), 0);
  EXPECT_EQ(Changed(before, TransactionFiles()), (std::vector<std::string>{}));
  EXPECT_EQ(Column(kVendors, 1), (std::vector<std::string>{"Acme Supply"}));
}

// A refrigerant that holds an older telephone for the vendor ends the
// refrigerant walk; the transactions are walked on their own.
TEST_F(VendorScreenTest, AnOlderTelephoneEndsTheRefrigerantWalk) {
  AddRecord(kVendors, {"Zenith Gas", "", "", "", "", "", "8005550000"});
  AddRecord(kRefrigerants, {"R-11", "", "", "", "", "", "", "Zenith Gas", "8005559999"});
  AddRecord(kRefrigerants, {"R-12", "", "", "", "", "", "", "Zenith Gas", "8005550000"});
  AddRecord(kAcquisitions, {"A1", "19930101", "R-12", "10.00", "Zenith Gas", "", "", "", "", "", "8005550000"});
  console_.Key(key::kEnd).Type("s").Key(key::kF10).Key(key::kEsc);
  EXPECT_EQ(RunVendors(), 0);
  EXPECT_EQ(Column(kRefrigerants, 8), (std::vector<std::string>{"Zenith Gas", "Zenith Gas"}));
  EXPECT_EQ(Column(kAcquisitions, 5), (std::vector<std::string>{"Zenith Gass"}));
}

// Masked fields take digits only; a telephone typed in part keeps its
// blanks in place and shows again as typed.
TEST_F(VendorScreenTest, TelephoneAndZipTakeDigitsOnly) {
  console_.Type("Zenith Gas");
  for (int i = 0; i < 5; ++i) console_.Key(key::kTab);
  console_.Type("62a7b01")
      .Key(key::kTab)
      .Type("800x555")
      .Key(key::kF10)
      .Key(key::kF2)
      .Then([&] {
        EXPECT_EQ(console_.Text(9, kFieldCol, 10), "62701-    ");
        EXPECT_EQ(console_.Text(11, kFieldCol, 14), "(800) 555-    ");
      })
      .Key(key::kEsc);
  EXPECT_EQ(RunVendors(), 0);
  EXPECT_EQ(Column(kVendors, 6), (std::vector<std::string>{"62701"}));
  EXPECT_EQ(Column(kVendors, 7), (std::vector<std::string>{"800555"}));
}

}  // namespace
}  // namespace kelvo
