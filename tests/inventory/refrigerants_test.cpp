#include "inventory/refrigerants.h"

#include "datastore/catalogue.h"
#include "screen/toolbox.h"
#include "support/screen_fixture.h"

namespace kelvo {
namespace {

constexpr int kTypeRow = 4, kFieldCol = 24;

class RefrigerantScreenTest : public test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ForgetRefrigerantScreen();
  }
  std::string ShownType() { return TrimRight(console_.Text(kTypeRow, kFieldCol, 30)); }
  std::string ModeLabel() { return console_.Text(1, 1, 8); }
  // Adds types from an empty table (the screen starts in Add mode).
  void TypeAndSave(const std::string& type) { console_.Type(type).Key(key::kF10); }
  int Count(int tone) {
    int n = 0;
    for (int t : console_.Tones()) n += t == tone;
    return n;
  }
};

TEST_F(RefrigerantScreenTest, AddPageSearchChangeAndRefuseADuplicate) {
  console_.Then([&] { EXPECT_EQ(ModeLabel(), "  Add   "); });
  TypeAndSave("R-22");
  TypeAndSave("R-134A");
  TypeAndSave("R-410A");
  console_.Key(key::kF2)
      .Then([&] {
        EXPECT_EQ(ModeLabel(), " Browse ");
        EXPECT_EQ(ShownType(), "R-410A");
        console_.ClearTones();
      })
      .Key(key::kPgDn)  // past the last: low beep, record stays
      .Then([&] {
        EXPECT_EQ(ShownType(), "R-410A");
        EXPECT_EQ(Count(110), 1);
      })
      .Key(key::kPgUp).Then([&] { EXPECT_EQ(ShownType(), "R-22"); })
      .Key(key::kPgUp).Then([&] { EXPECT_EQ(ShownType(), "R-134A"); })
      .Key(key::kPgUp)
      .Then([&] {
        EXPECT_EQ(ShownType(), "R-134A");
        EXPECT_EQ(Count(110), 2);
      })
      .Key(key::kCtrlPgDn).Then([&] { EXPECT_EQ(ShownType(), "R-410A"); })
      // Search by the beginning of a type.
      .Key(key::kF3)
      .Then([&] {
        EXPECT_EQ(ModeLabel(), " Search ");
        EXPECT_EQ(ShownType(), "");
      })
      .Type("R-2")
      .Key(key::kF10)
      .Then([&] {
        EXPECT_EQ(ModeLabel(), " Browse ");
        EXPECT_EQ(ShownType(), "R-22");
      })
      // Change the chemical name of R-22.
      .Key(key::kTab)
      .Type("Chlorodifluoromethane")
      .Key(key::kF10)
      // A type typed in lower case collides with the stored one.
      .Key(key::kF1)
      .Type("r-22")
      .Key(key::kF10)
      .Then([&] { EXPECT_NE(Find("Refrigerant type specified is already on file").first, 0); })
      .Key(' ')
      .Then([&] {
        EXPECT_EQ(ModeLabel(), "  Add   ");
        EXPECT_EQ(ShownType(), "r-22");  // the typed values stay for correction
      })
      .Key(key::kEsc);
  EXPECT_EQ(RunRefrigerants(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Column(kRefrigerants, 1), (std::vector<std::string>{"R-134A", "R-22", "R-410A"}));
  EXPECT_EQ(Column(kRefrigerants, 2), (std::vector<std::string>{"", "Chlorodifluoromethane", ""}));
  EXPECT_EQ(Column(kRefrigerants, 10), (std::vector<std::string>{"      0.00", "      0.00", "      0.00"}));
}

TEST_F(RefrigerantScreenTest, RequiredTypeAndBrowseReturnsToTheSameRecord) {
  console_.Key(key::kF10)
      .Then([&] { EXPECT_NE(Find("You must enter a refrigerant type").first, 0); })
      .Key(key::kEnter);
  TypeAndSave("R-12");
  TypeAndSave("R-502");
  console_.Key(key::kF2).Key(key::kPgUp).Then([&] { EXPECT_EQ(ShownType(), "R-12"); }).Key(key::kEsc);
  EXPECT_EQ(RunRefrigerants(), 0);
  console_.Then([&] {
    EXPECT_EQ(ModeLabel(), " Browse ");
    EXPECT_EQ(ShownType(), "R-12");
  }).Key(key::kEsc);
  EXPECT_EQ(RunRefrigerants(), 0);
  EXPECT_TRUE(console_.ScriptDone());
}

TEST_F(RefrigerantScreenTest, DeletingTheOnlyRecordLandsInAddMode) {
  AddRecord(kRefrigerants, {"R-22"});
  AddRecord(kAcquisitions, {"INV1", "19930315", "R-22", "   10.00"});
  console_.Then([&] { EXPECT_EQ(ShownType(), "R-22"); })
      .Key(key::kF4)
      .Then([&] { EXPECT_NE(Find("Really want to delete this record?").first, 0); })
      .Key('y')
      .Then([&] {
        EXPECT_EQ(ModeLabel(), "  Add   ");
        EXPECT_EQ(ShownType(), "");
      })
      .Key(key::kF2)  // nothing to browse
      .Then([&] { EXPECT_EQ(ModeLabel(), "  Add   "); })
      .Key(key::kEsc);
  EXPECT_EQ(RunRefrigerants(), 0);
  EXPECT_TRUE(Column(kRefrigerants, 1).empty());
  EXPECT_TRUE(Column(kAcquisitions, 1).empty());  // its transactions went with it
}

TEST_F(RefrigerantScreenTest, RenameReachesEveryTransactionTable) {
  AddRecord(kRefrigerants, {"R-22"});
  AddRecord(kRefrigerants, {"R-12"});
  AddRecord(kAcquisitions, {"A1", "19930101", "R-22"});
  AddRecord(kAcquisitions, {"A2", "19930102", "R-22"});
  AddRecord(kAcquisitions, {"A3", "19930103", "R-12"});
  AddRecord(kDisposals, {"D1", "19930104", "R-22"});
  AddRecord(kJobUsage, {"J1", "19930105", "", "", "", "", "", "", "", "", "R-22"});
  AddRecord(kPhysicalInventories, {"19930106", "R-22"});
  // Browse shows R-12 first; PgDn to R-22 and rename it.
  console_.Key(key::kPgDn)
      .Then([&] { EXPECT_EQ(ShownType(), "R-22"); })
      .Key(key::kEnd)
      .Key(key::kBackspace).Key(key::kBackspace)
      .Type("22B")
      .Key(key::kF10)
      .Then([&] { EXPECT_EQ(ShownType(), "R-22B"); })
      .Key(key::kEsc);
  EXPECT_EQ(RunRefrigerants(), 0);
  EXPECT_EQ(Column(kRefrigerants, 1), (std::vector<std::string>{"R-12", "R-22B"}));
  EXPECT_EQ(Column(kAcquisitions, 3), (std::vector<std::string>{"R-22B", "R-22B", "R-12"}));  // invoice order
  EXPECT_EQ(Column(kDisposals, 3), (std::vector<std::string>{"R-22B"}));
  EXPECT_EQ(Column(kJobUsage, 11), (std::vector<std::string>{"R-22B"}));
  EXPECT_EQ(Column(kPhysicalInventories, 2), (std::vector<std::string>{"R-22B"}));
}

TEST_F(RefrigerantScreenTest, CaseOnlyRenameReachesEveryTransaction) {
  AddRecord(kAcquisitions, {"A1", "19930101", "r-22"});
  AddRecord(kAcquisitions, {"A2", "19930102", "r-22"});
  AddRecord(kAcquisitions, {"A3", "19930103", "r-22"});
  OpenDataFiles();
  RenameTypeInTransactions("r-22", "R-22");
  CloseAllTables();
  EXPECT_EQ(Column(kAcquisitions, 3), (std::vector<std::string>{"R-22", "R-22", "R-22"}));
}

TEST_F(RefrigerantScreenTest, VendorPickListFillsTheSupplierAndPhone) {
  AddRecord(kVendors, {"Acme Supply", "", "", "", "", "", "5551234567"});
  AddRecord(kVendors, {"Zenith Gas", "", "", "", "", "", "8005550000"});
  console_.Type("R-22");
  for (int i = 0; i < 7; ++i) console_.Key(key::kTab);  // to the supplier field
  console_.Then([&] { EXPECT_EQ(console_.AttrAt(14, 7), 159); })  // hint highlighted in Add mode
      .Key(key::kF8)
      .Then([&] {
        EXPECT_EQ(console_.Text(4, 50, 11), "Acme Supply");
        EXPECT_EQ(console_.Text(5, 50, 10), "Zenith Gas");
      })
      .Key(key::kDown)
      .Key(key::kEnter)
      .Then([&] {
        EXPECT_EQ(console_.Text(14, kFieldCol, 10), "Zenith Gas");
        EXPECT_EQ(console_.Text(15, kFieldCol, 14), "(800) 555-0000");
        EXPECT_EQ(console_.AttrAt(14, 7), 31);
      })
      .Key(key::kF10)
      .Key(key::kEsc);
  EXPECT_EQ(RunRefrigerants(), 0);
  EXPECT_EQ(Column(kRefrigerants, 8), (std::vector<std::string>{"Zenith Gas"}));
  EXPECT_EQ(Column(kRefrigerants, 9), (std::vector<std::string>{"8005550000"}));
}

TEST_F(RefrigerantScreenTest, DamagedTableTakesTheFatalPath) {
  AddRecord(kRefrigerants, {"R-22"});
  {
    // Break the table header's version byte.
    FILE* f = std::fopen("KVINVENT.DBF", "r+b");
    ASSERT_NE(f, nullptr);
    std::fputc(0x55, f);
    std::fclose(f);
  }
  console_.Then([&] { EXPECT_NE(Find("Error accessing data files").first, 0); }).Key(' ');
  EXPECT_EQ(RunRefrigerants(), -1);
  EXPECT_EQ(TableAt(kRefrigerants).handle, 0);  // every table closed
}

}  // namespace
}  // namespace kelvo
