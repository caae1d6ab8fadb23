// The printer definitions screen: its own mode labels, Add/Browse/Search,
// the required name, duplicates, code checks, no delete, and the printer
// remembered between visits; and the way in from the configuration screen.
#include "settings/printers.h"

#include "core/error_cell.h"
#include "core/text.h"
#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "screen/input.h"
#include "screen/video.h"
#include "settings/configuration.h"
#include "support/screen_fixture.h"

namespace kelvo {
namespace {

constexpr int kNameRow = 12, kNameCol = 27, kNormalRow = 15, kCondensedRow = 16;

class PrintersTest : public test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    BeginSession();
  }
  std::string ModeWord() { return Text(10, 8, 6); }
  std::string ShownName() { return TrimRight(Text(kNameRow, kNameCol, 30)); }
  std::string ShownCode(int row, int n) { return TrimRight(TrimLeft(Text(row, kNameCol + 5 * (n - 1), 3))); }
  ::testing::AssertionResult Showing(std::string_view text) { return OnScreen(text); }
  // Types a name and the eight normal codes, then F10.
  void TypePrinter(const std::string& name, const std::vector<std::string>& codes) {
    console_.Type(name).Key(key::kTab);
    for (const std::string& code : codes) console_.Type(code).Key(key::kTab);
    console_.Key(key::kF10);
  }
};

TEST_F(PrintersTest, EmptyTableStartsInAddModeAndTheNameComesBackCut) {
  std::string long_name = "Epson FX-80 dot matrix printer, the wide one";
  console_
      .Then([&] {
        EXPECT_EQ(ModeWord(), " Add  ");
        EXPECT_EQ(CellChar(CellAt(10, 7)), 181);
        EXPECT_EQ(CellChar(CellAt(10, 14)), 198);
        EXPECT_EQ(ShownName(), "");  // the configuration's name is not put in
      })
      .Key(key::kEsc);
  EXPECT_EQ(EditPrinters(long_name), long_name.substr(0, 30));
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(PrintersTest, AddBrowseSearchAndChange) {
  TypePrinter("Okidata 320", {"27", "64", "0", "0", "0", "0", "0", "0"});
  TypePrinter("Epson FX-80", {"27", "64", "18"});
  console_
      .Then([&] {
        EXPECT_EQ(ModeWord(), " Add  ");
        EXPECT_EQ(ShownName(), "");  // emptied for the next printer
      })
      .Key(key::kF2)
      .Then([&] {
        EXPECT_EQ(ModeWord(), "Browse");
        EXPECT_EQ(ShownName(), "Epson FX-80");
        EXPECT_EQ(ShownCode(kNormalRow, 3), "18");
      })
      .Key(key::kPgDn)
      .Then([&] { EXPECT_EQ(ShownName(), "Okidata 320"); })
      .Key(key::kF4)  // no delete on this screen
      .Then([&] {
        EXPECT_FALSE(Showing("Really want to delete"));
        EXPECT_EQ(ModeWord(), "Browse");
      })
      // Search: F8 lists the printers and Enter shows the one chosen.
      .Key(key::kF3)
      .Then([&] {
        EXPECT_EQ(ModeWord(), "Search");
        EXPECT_EQ(ShownName(), "");
      })
      .Key(key::kF8)
      .Key(key::kEnter)
      .Then([&] {
        EXPECT_EQ(ModeWord(), "Browse");
        EXPECT_EQ(ShownName(), "Epson FX-80");
      })
      // A changed condensed code is kept.
      .Key(key::kTab);
  for (int i = 0; i < 8; ++i) console_.Key(key::kTab);
  console_.Type("15").Key(key::kF10).Key(key::kEsc);
  EXPECT_EQ(EditPrinters("Okidata 320"), "Okidata 320");
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Column(kPrinters, 1), (std::vector<std::string>{"Epson FX-80", "Okidata 320"}));
  EXPECT_EQ(Column(kPrinters, 4), (std::vector<std::string>{" 18", "  0"}));  // numbers, right-aligned
  EXPECT_EQ(Column(kPrinters, 10), (std::vector<std::string>{" 15", ""}));

  // The next visit shows the printer shown last, whatever the name given.
  console_
      .Then([&] {
        EXPECT_EQ(ModeWord(), "Browse");
        EXPECT_EQ(ShownName(), "Epson FX-80");
      })
      .Key(key::kEsc);
  EXPECT_EQ(EditPrinters("Okidata 320"), "Okidata 320");
  EXPECT_TRUE(console_.ScriptDone());
}

TEST_F(PrintersTest, RequiredNameDuplicateAndCodeRange) {
  AddRecord(kPrinters, {"Epson FX-80", "27", "64"});
  console_.Then([&] { EXPECT_EQ(ShownName(), "Epson FX-80"); })
      .Key(key::kF1)
      .Key(key::kF10)
      .Then([&] { EXPECT_TRUE(Showing("You must enter a printer name")); })
      .Key(' ')
      .Key(key::kF3)
      .Key(key::kF10)
      .Then([&] { EXPECT_TRUE(Showing("You must enter a printer name")); })
      .Key(' ')
      .Key(key::kF1)
      .Type("Laser")
      .Key(key::kTab)
      .Type("256")  // a code above 255 is refused where it is typed
      .Then([&] { EXPECT_TRUE(Showing("Invalid entry - please try again!")); })
      .Key(' ')
      .Then([&] { EXPECT_EQ(ShownCode(kNormalRow, 1), ""); })
      .Key(key::kShiftTab)
      .Type("epson fx-80")  // the key is upper-cased: a duplicate
      .Key(key::kF10)
      .Then([&] { EXPECT_TRUE(Showing("Error reading printer data file")); })
      .Key(' ');  // the screen has ended: no Esc is needed
  EXPECT_EQ(EditPrinters(""), "");
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Column(kPrinters, 1), std::vector<std::string>{"Epson FX-80"});
}

TEST_F(PrintersTest, AltPFromTheConfigurationAndBack) {
  std::string config_row;
  // First run: a new configuration; Alt-P adds a printer over it.
  console_.Then([&] { config_row = Row(20); }).Key(key::kAltP).Then([&] {
    EXPECT_TRUE(Showing("Printer Definitions"));
  });
  TypePrinter("Star NX-10", {"27", "64"});
  console_.Key(key::kEsc).Then([&] {
    EXPECT_FALSE(Showing("Printer Definitions"));
    EXPECT_EQ(Row(20), config_row);
  });
  for (int i = 1; i < 7; ++i) console_.Key(key::kTab);
  console_.Key(key::kF8).Key(key::kEnter).Key(key::kF10);
  EXPECT_EQ(ConfigureProgram(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Column(kConfiguration, 7), std::vector<std::string>{"Star NX-10"});
  EXPECT_EQ(Column(kPrinters, 1), std::vector<std::string>{"Star NX-10"});
}

}  // namespace
}  // namespace kelvo
