/*
 * Drives the technician maintenance screen through a scripted console and checks what it stores.
 * Each test queues keys and checks on console_ first, then RunTechnicians plays that script
 * against the screen and is expected to return 0. The tables are read back afterwards with Column.
 * SetUp begins a session before every test. FillCopies seeds two technicians plus job usage and
 * inventory records that name them in several letter cases, so the rename tests can show which
 * spellings a rename reaches.
 */
#include "reference/technicians.h"

#include <filesystem>

#include "core/text.h"
#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "formdata/form_library.h"
#include "formdata/support_files.h"
#include "reference_fixture.h"
#include "screen/input.h"

namespace kelvo {
namespace {

// The name field is read at screen row 4, column 27; ShownName takes 30 characters there and trims
// trailing blanks.
constexpr int kNameRow = 4, kFieldCol = 27;
using Strings = std::vector<std::string>;

class TechnicianScreenTest : public test::ReferenceScreenTest {
 protected:
  void SetUp() override {
    ReferenceScreenTest::SetUp();
    BeginSession();
  }
  std::string ShownName() { return TrimRight(console_.Text(kNameRow, kFieldCol, 30)); }
  // End and then `length` backspaces erase the last `length` characters before typing. For
  // example, ReplaceName(3, "yth") turns "Smith" into "Sm" + "yth" = "Smyth".
  void ReplaceName(int length, const std::string& name) {
    console_.Key(key::kEnd);
    for (int i = 0; i < length; ++i) console_.Key(key::kBackspace);
    console_.Type(name);
  }
  // Jones and Smith, named by job usage and physical inventories in
  // several forms of the name.
  void FillCopies() {
    AddRecord(kTechnicians, {"Jones"});
    AddRecord(kTechnicians, {"Smith"});
    AddRecord(kJobUsage, {"J1", "19930101", "Smith", "", "", "", "", "", "", "", "R-12"});
    AddRecord(kJobUsage, {"J2", "19930102", "SMITH", "", "", "", "", "", "", "", "R-12"});
    AddRecord(kJobUsage, {"J3", "19930103", "Jones", "", "", "", "", "", "", "", "R-12"});
    AddRecord(kJobUsage, {"J4", "19930104", "Smith", "", "", "", "", "", "", "", "R-22"});
    AddRecord(kPhysicalInventories, {"19930105", "R-12", "smith"});
    AddRecord(kPhysicalInventories, {"19930106", "R-22", "Smith"});
    AddRecord(kPhysicalInventories, {"19930107", "R-502", "Jones"});
  }
};

TEST_F(TechnicianScreenTest, RenameReachesExactlyTheOldName) {
  FillCopies();
  console_.Key(key::kPgDn).Then([&] { EXPECT_EQ(ShownName(), "Smith"); });
  ReplaceName(3, "yth");
  console_.Key(key::kF10).Then([&] { EXPECT_EQ(ShownName(), "Smyth"); }).Key(key::kEsc);
  EXPECT_EQ(RunTechnicians(), 0);
  // Column 3 is the technician. Only J1 and J4, which hold "Smith" exactly, take the new name;
  // "SMITH" in J2 keeps its spelling.
  EXPECT_EQ(Column(kJobUsage, 3), (Strings{"Smyth", "SMITH", "Jones", "Smyth"}));
  // The inventory rows follow the same rule: "smith" stays as it is and "Smith" becomes "Smyth".
  EXPECT_EQ(Column(kPhysicalInventories, 3), (Strings{"smith", "Smyth", "Jones"}));
}

// A change of letter case alone, and a rename onto a name on file, change
// only the technician record or nothing at all.
TEST_F(TechnicianScreenTest, CaseOnlyRenameAndDuplicateReachNothing) {
  FillCopies();
  // This is a snapshot of the transaction files, so Changed can later report any file the screen
  // touched.
  auto before = TransactionFiles();
  console_.Key(key::kPgDn);
  // All five letters are replaced with the same name in capitals, which is a change of case only.
  ReplaceName(5, "SMITH");
  console_.Key(key::kF10);
  ReplaceName(5, "jones");
  console_.Key(key::kF10)
      .Then([&] { EXPECT_NE(Find("This technician is already on file").first, 0); })
      .Key(' ')
      .Key(key::kEsc);
  EXPECT_EQ(RunTechnicians(), 0);
  // No transaction file differs, so the case-only rename stayed in the technician table and the
  // refused duplicate wrote nothing.
  EXPECT_EQ(Changed(before, TransactionFiles()), Strings{});
  EXPECT_EQ(Column(kTechnicians, 1), (Strings{"Jones", "SMITH"}));
}

TEST_F(TechnicianScreenTest, RequiredNameSocialSecurityNumberAndSearchList) {
  console_.Key(key::kF10)
      .Then([&] { EXPECT_NE(Find("You must enter an employee's name").first, 0); })
      .Key(' ')
      .Type("Lee")
      .Key(key::kTab)
      .Key(key::kTab)
      .Key(key::kTab)
      .Type("12a345678")  // letters are refused
      .Key(key::kF10)
      .Type("Kim")
      .Key(key::kF10)
      .Key(key::kF3)
      .Key(key::kF10)
      .Then([&] { EXPECT_NE(Find("You must enter an employee's name").first, 0); })
      .Key(' ')
      .Key(key::kF8)
      .Key(key::kDown)
      .Key(key::kEnter)
      .Then([&] {
        EXPECT_EQ(ModeLabel(), " Browse ");
        EXPECT_EQ(ShownName(), "Lee");
        // Only eight digits were kept from "12a345678", so the ninth place of the formatted number
        // shows a blank.
        EXPECT_EQ(console_.Text(8, kFieldCol, 11), "123-45-678 ");
      })
      .Key(key::kEsc);
  EXPECT_EQ(RunTechnicians(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  // Kim was saved with no number; Lee's number is stored as the eight digits without the dashes.
  EXPECT_EQ(Column(kTechnicians, 4), (Strings{"", "12345678"}));
}

TEST_F(TechnicianScreenTest, MissingSupportFilesHaveTheScreensOwnMessage) {
  // With the form location file gone, the cache cleared and the support directory pointed at a
  // missing folder, the screen cannot find its forms.
  std::filesystem::remove(data_dir_ / "KELVO.QFL");
  ClearFormLocationCache();
  std::string support = SupportDirectory();
  SetSupportDirectory((data_dir_ / "none").string());
  console_.Then([&] { EXPECT_NE(Find("Unable to locate support files").first, 0); }).Key(' ');
  EXPECT_EQ(RunTechnicians(), 0);
  // A handle of 0 shows that the technician table was never left open.
  EXPECT_EQ(TableAt(kTechnicians).handle, 0);
  // The saved directory is restored so that later tests can find the support files.
  SetSupportDirectory(support);
}

}  // namespace
}  // namespace kelvo
