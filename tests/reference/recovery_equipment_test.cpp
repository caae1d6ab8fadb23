/*
 * Drives the recovery equipment screen with scripted keys. It checks a key that lets one
 * identification repeat with another model or serial, the refusal of an invalid date, the vendor
 * list for the certifier, and the search list. Each test queues keys, `RunRecoveryEquipment` plays
 * them, and the stored columns are then compared.
 */
#include "reference/recovery_equipment.h"

#include "core/text.h"
#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "reference_fixture.h"
#include "screen/input.h"

namespace kelvo {
namespace {

constexpr int kNameRow = 4, kFieldCol = 25, kHintRow = 21, kHintCol = 15;
using Strings = std::vector<std::string>;

class EquipmentScreenTest : public test::ReferenceScreenTest {
 protected:
  void SetUp() override {
    ReferenceScreenTest::SetUp();
    BeginSession();
  }
  std::string ShownName() { return TrimRight(console_.Text(kNameRow, kFieldCol, 30)); }
  // Identification, model number and serial number, then save.
  void AddUnit(const std::string& id, const std::string& model, const std::string& serial) {
    // Each doubled Tab skips one field between the entries, and F10 saves.
    console_.Type(id).Key(key::kTab).Key(key::kTab).Type(model).Key(key::kTab).Key(key::kTab).Type(serial).Key(
        key::kF10);
  }
  // Fourteen Tabs move the cursor from the identification to the certified-by field.
  void ToCertifiedBy() {
    for (int i = 0; i < 14; ++i) console_.Key(key::kTab);
  }
};

// The third unit repeats the first with only the letter case changed, so it is refused. Saving the
// browsed record unchanged and a blank add both store nothing new, which leaves just the serials
// S1 and S2.
TEST_F(EquipmentScreenTest, CompoundKeyAllowsOneIdentificationSeveralTimes) {
  AddUnit("Recoverer", "M1", "S1");
  AddUnit("Recoverer", "M1", "S2");
  AddUnit("recoverer", "m1", "s1");
  console_.Then([&] { EXPECT_NE(Find("This equipment is already on file").first, 0); })
      .Key(' ')
      .Key(key::kF1)  // nothing happens in Add mode
      .Key(key::kF2)
      .Key(key::kF10);  // unchanged record saved again
  console_.Key(key::kF1)
      .Key(key::kF10)
      .Then([&] { EXPECT_NE(Find("You must enter an equipment name").first, 0); })
      .Key(' ')
      .Key(key::kEsc);
  EXPECT_EQ(RunRecoveryEquipment(), 0);
  EXPECT_EQ(Column(kRecoveryEquipment, 5), (Strings{"S1", "S2"}));
}

// February 30 is refused. The retyped "030193" has a two-digit year and is stored as 19930301.
TEST_F(EquipmentScreenTest, InvalidDateIsRefused) {
  console_.Type("Recoverer")
      .Key(key::kTab)
      .Key(key::kTab)
      .Key(key::kTab)
      .Type("02301993")  // a full date moves on by itself
      .Then([&] { EXPECT_NE(Find("Invalid date - please try again!").first, 0); })
      .Key(' ')
      .Key(key::kHome)
      .Type("030193")
      .Key(key::kTab)  // a two-digit year
      .Key(key::kF10)
      .Key(key::kEsc);
  EXPECT_EQ(RunRecoveryEquipment(), 0);
  EXPECT_EQ(Column(kRecoveryEquipment, 4), (Strings{"19930301"}));
}

// Picking Zenith Gas from the list unlights the label and returns the cursor to the
// identification, so End and " 2" extend the name. In Browse mode, Up then picks Acme Labs, which
// is what is stored.
TEST_F(EquipmentScreenTest, VendorListForTheCertifierReturnsToTheIdentification) {
  AddRecord(kVendors, {"Acme Labs"});
  AddRecord(kVendors, {"Zenith Gas"});
  console_.Type("Recoverer");
  ToCertifiedBy();
  console_
      .Then([&] { EXPECT_EQ(console_.AttrAt(kHintRow, kHintCol), 159); })  // lit in Add mode
      .Key(key::kF8)
      .Key(key::kDown)
      .Key(key::kEnter)
      .Then([&] {
        EXPECT_EQ(console_.Text(kHintRow, kFieldCol, 10), "Zenith Gas");
        EXPECT_EQ(console_.AttrAt(kHintRow, kHintCol), 31);
      })
      .Key(key::kEnd)
      .Type(" 2")  // the cursor is on the identification
      .Key(key::kF10)
      .Key(key::kF2);
  // Browse mode: the label stays unlit, the list is still offered.
  ToCertifiedBy();
  console_.Then([&] { EXPECT_EQ(console_.AttrAt(kHintRow, kHintCol), 31); })
      .Key(key::kF8)
      .Key(key::kUp)
      .Key(key::kEnter)
      .Key(key::kF10)
      .Key(key::kEsc);
  EXPECT_EQ(RunRecoveryEquipment(), 0);
  EXPECT_EQ(Column(kRecoveryEquipment, 1), (Strings{"Recoverer 2"}));
  EXPECT_EQ(Column(kRecoveryEquipment, 15), (Strings{"Acme Labs"}));
}

// F8 lists records even with the cursor two fields past the name. Down and Enter pick Beta and
// switch the screen to Browse mode.
TEST_F(EquipmentScreenTest, SearchListFromAnyField) {
  AddRecord(kRecoveryEquipment, {"Alpha"});
  AddRecord(kRecoveryEquipment, {"Beta"});
  console_.Key(key::kF3)
      .Key(key::kTab)
      .Key(key::kTab)
      .Key(key::kF8)
      .Key(key::kDown)
      .Key(key::kEnter)
      .Then([&] {
        EXPECT_EQ(ModeLabel(), " Browse ");
        EXPECT_EQ(ShownName(), "Beta");
      })
      .Key(key::kEsc);
  EXPECT_EQ(RunRecoveryEquipment(), 0);
  EXPECT_TRUE(console_.ScriptDone());
}

}  // namespace
}  // namespace kelvo
