// The report menu: its items, the reports it opens, the remembered
// selection, help and a report refusing to run on an empty table.
#include "reports/report_menu.h"

#include "reports/report_fixture.h"

namespace kelvo::test {
namespace {

class ReportMenuTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    ResetReportMenu();
  }
  void Run() {
    try {
      RunReportMenu();
    } catch (const HeadlessScriptEnded&) {
      ADD_FAILURE() << "the report menu was still open when the script ended";
    }
  }
};

TEST_F(ReportMenuTest, ItemsOpenTheirReportsAndTheSelectionIsKept) {
  console_.Then([&] {
    EXPECT_TRUE(Shown("Reporting Options Menu"));
    for (const char* item :
         {"Refrigerant Inventories", "Refrigerant Audit Trail", "Job Usage Report", "Acquisitions Report",
          "Disposal Report", "Vendor Listing", "Customer Listing", "Technician Listing", "Recovery Equip Listing",
          "Inventory Labels", "Vendor Shipping Labels", "Customer Mailing Labels"})
      EXPECT_TRUE(Shown(item)) << item;
    EXPECT_TRUE(Shown("Main Menu"));
  });
  // Hot letters: I(nventories), J(ob usage), A(cquisitions), D(isposal),
  // C(ustomer), T(echnician), E(quip), L(abels), S(hipping), M(ailing).
  const std::pair<char, const char*> opened[] = {{'i', "Beginning Refrigerant Type:"},
                                                 {'j', "Technician to List:"},
                                                 {'a', "Acquisition Report"},
                                                 {'d', "Disposal Report"},
                                                 {'c', "Beginning Customer:"},
                                                 {'t', "Beginning Technician:"},
                                                 {'e', "Beginning Equipment ID:"},
                                                 {'l', "First Refrigerant Type:"},
                                                 {'s', "First Vendor:"},
                                                 {'m', "First Customer:"}};
  for (auto [letter, text] : opened) {
    const char* shown = text;
    console_.Type(std::string(1, letter)).Then([this, shown] { EXPECT_TRUE(Shown(shown)) << shown; }).Key(key::kEsc);
  }
  // The audit trail with no inventories on file goes back to the menu.
  console_.Type("r").Then([&] { EXPECT_TRUE(Shown("No physical inventory records on file")); }).Key(' ');
  // The vendor listing with no vendors on file refuses to run and stays on its form.
  console_.Type("v").Then([&] { EXPECT_TRUE(Shown("Beginning Vendor:")); }).Key(key::kF10);
  console_.Then([&] { EXPECT_TRUE(Shown("No vendors on file")); }).Key(' ').Key(key::kEsc);
  console_.Key(key::kAltH).Then([&] { EXPECT_TRUE(Shown("Reporting Options Menu")); }).Key(key::kEsc);
  console_.Key(key::kEsc);
  Run();
  // Coming back highlights the last report chosen.
  console_
      .Then([&] {
        auto [row, col] = Find(" Vendor Listing ");
        ASSERT_NE(row, 0);
        EXPECT_EQ(Attr(row, col + 1), 112);
      })
      .Click(24, 20);
  Run();
}

}  // namespace
}  // namespace kelvo::test
