// The configuration screen: a new configuration's defaults, saving, the
// width check, the printer list and hint, and the data-error path.
#include "settings/configuration.h"

#include <fstream>

#include "core/error_cell.h"
#include "core/text.h"
#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "screen/input.h"
#include "settings/printers.h"
#include "support/screen_fixture.h"

namespace kelvo {
namespace {

// Field values start at screen column 25. Rows 17 to 21 hold the printer name, port, width, page
// length and path.
constexpr int kFieldCol = 25;
constexpr int kPrinterRow = 17, kPortRow = 18, kWidthRow = 19, kPageRow = 20, kPathRow = 21;

// SetUp adds BeginSession after the ScreenTest setup, before any test queues its script.
class ConfigurationTest : public test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    BeginSession();
  }
  // Reads a field from kFieldCol and drops trailing blanks, so a blank field reads as "".
  std::string Shown(int row, int length) { return TrimRight(Text(row, kFieldCol, length)); }
  // Tab from field 1 to field n.
  void ToField(int n) {
    // Queues n-1 Tabs on the console script rather than sending them at once. Calls to ToField
    // must therefore sit in script order among the other queued keys.
    for (int i = 1; i < n; ++i) console_.Key(key::kTab);
  }
  ::testing::AssertionResult Showing(std::string_view text) { return OnScreen(text); }
  void AddConfiguration(const std::string& width) {
    // The eleven columns in table order: name 1st, printer 7th, port 8th ("2"), width 9th, page
    // length 10th ("60"), path 11th. The column numbers checked below follow this order.
    AddRecord(kConfiguration, {"Acme Cooling", "", "", "", "", "", "EPSON FX", "2", width, "60", "C:\\DOS"});
  }
};

TEST_F(ConfigurationTest, NewConfigurationStartsWithTheDefaultsAndIsSavedWithF10) {
  // The probe runs once ConfigureProgram reads input. It checks a new configuration's defaults,
  // then clears the tone log so that only the save's 1500 Hz tone is counted.
  console_
      .Then([&] {
        EXPECT_TRUE(Showing("Program Configuration"));
        EXPECT_EQ(Shown(kPortRow, 1), "1");
        EXPECT_EQ(Shown(kWidthRow, 3), "80");
        EXPECT_EQ(Shown(kPageRow, 3), "66");
        EXPECT_EQ(Shown(kPathRow, 40), "C:\\DOS");
        console_.ClearTones();
      })
      .Type("Acme Cooling")
      .Key(key::kF10);
  EXPECT_EQ(ConfigureProgram(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(console_.Tones(), std::vector<int>{1500});
  EXPECT_EQ(Column(kConfiguration, 1), std::vector<std::string>{"Acme Cooling"});
  EXPECT_EQ(Column(kConfiguration, 8), std::vector<std::string>{"1"});
  EXPECT_EQ(Column(kConfiguration, 9), std::vector<std::string>{"80"});
  EXPECT_EQ(Column(kConfiguration, 10), std::vector<std::string>{"66"});
  EXPECT_EQ(Column(kConfiguration, 11), std::vector<std::string>{"C:\\DOS"});

  // The next visit shows the stored record and changes it in place.
  console_.Then([&] { EXPECT_EQ(Shown(6, 40), "Acme Cooling"); });
  ToField(10);
  console_.Type("60").Key(key::kF10);
  EXPECT_EQ(ConfigureProgram(), 0);
  EXPECT_EQ(Column(kConfiguration, 10), std::vector<std::string>{"60"});
  EXPECT_EQ(Column(kConfiguration, 1), std::vector<std::string>{"Acme Cooling"});
}

TEST_F(ConfigurationTest, EscLeavesWithoutSaving) {
  // Esc returns 0 without adding a record and leaves the error cell at 0.
  console_.Type("Not kept").Key(key::kEsc);
  EXPECT_EQ(ConfigureProgram(), 0);
  EXPECT_TRUE(Column(kConfiguration, 1).empty());
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(ConfigurationTest, WidthMustBe80Or132OrBlank) {
  // The stored width is 80, so after each refused width the field shows 80 again.
  AddConfiguration("80");
  ToField(9);
  // Three digits fill the field and move the cursor on: the check runs.
  console_.Type("100")
      .Then([&] { EXPECT_TRUE(Showing("Form width must be 80 or 132 columns")); })
      .Key(' ')
      .Then([&] { EXPECT_EQ(Shown(kWidthRow, 3), "80"); })
      // Back on the width field: 132 is taken.
      .Type("132")
      .Then([&] { EXPECT_FALSE(Showing("Form width must be")); })
      .Key(key::kShiftTab)
      // F10 does not save a width of 10 either.
      .Type("10")
      .Key(key::kF10)
      .Then([&] { EXPECT_TRUE(Showing("Form width must be 80 or 132 columns")); })
      .Key(' ')
      .Then([&] { EXPECT_EQ(Shown(kWidthRow, 3), "80"); })
      .Type("   ")
      .Then([&] { EXPECT_FALSE(Showing("Form width must be")); })
      .Key(key::kF10);
  // The last width typed is three blanks. It passes the check and is stored as an empty column.
  EXPECT_EQ(ConfigureProgram(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Column(kConfiguration, 9), std::vector<std::string>{""});
}

// The port is one digit; a sign or a blank is refused on F10 rather than
// failing at the first printed report.
TEST_F(ConfigurationTest, PortMustBeOneDigit) {
  // The port starts at "2", and each refused entry is left with Esc. Column 8 must therefore still
  // read "2" after every run of the loop.
  AddConfiguration("80");
  for (const char* typed : {"-", "+", " "}) {
    ToField(8);
    console_.Type(typed)
        .Key(key::kF10)
        .Then([&] { EXPECT_TRUE(Showing("Printer port must be 0 (none) or 1 to 9")) << typed; })
        .Key(' ')
        .Key(key::kEsc);
    EXPECT_EQ(ConfigureProgram(), 0);
    EXPECT_EQ(Column(kConfiguration, 8), std::vector<std::string>{"2"}) << typed;
  }
  // "0" means no port and is saved.
  ToField(8);
  console_.Type("0").Key(key::kF10);
  EXPECT_EQ(ConfigureProgram(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Column(kConfiguration, 8), std::vector<std::string>{"0"});
}

TEST_F(ConfigurationTest, PrinterListHintAndEmptyList) {
  AddConfiguration("132");
  std::uint8_t label_attr = 0;
  // The label's plain attribute is taken before any field is entered. F8 off the printer field
  // shows no list or message.
  console_.Then([&] { label_attr = Attr(kPrinterRow, 10); })
      .Key(key::kF8)  // not on the printer field: nothing
      .Then([&] { EXPECT_FALSE(Showing("No lookup records on file")); });
  ToField(7);
  // On field 7 the label at column 10 changes to the same attribute as column 23.
  console_.Then([&] {
    EXPECT_NE(Attr(kPrinterRow, 10), label_attr);
    EXPECT_EQ(Attr(kPrinterRow, 10), Attr(kPrinterRow, 23));
  });
  // With no printer records, F8 shows the empty-list message. Tabbing off the field gives the
  // label back its plain attribute.
  console_.Key(key::kF8)
      .Then([&] { EXPECT_TRUE(Showing("No lookup records on file")); })
      .Key(' ')
      .Key(key::kTab)
      .Then([&] { EXPECT_EQ(Attr(kPrinterRow, 10), label_attr); })
      .Key(key::kEsc);
  EXPECT_EQ(ConfigureProgram(), 0);
  EXPECT_TRUE(console_.ScriptDone());
}

TEST_F(ConfigurationTest, F8ChoosesAPrinterDefinition) {
  AddConfiguration("80");
  // Two definitions are added. Down then Enter picks the second, and its name replaces "EPSON FX"
  // in field 7.
  AddRecord(kPrinters, {"Epson FX-80", "27", "64"});
  AddRecord(kPrinters, {"Okidata 320", "27", "48"});
  ToField(7);
  console_.Key(key::kF8)
      .Then([&] { EXPECT_TRUE(Showing("Okidata 320")); })
      .Key(key::kDown)
      .Key(key::kEnter)
      .Then([&] { EXPECT_EQ(Shown(kPrinterRow, 30), "Okidata 320"); })
      .Key(key::kF10);
  EXPECT_EQ(ConfigureProgram(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Column(kConfiguration, 7), std::vector<std::string>{"Okidata 320"});
}

TEST_F(ConfigurationTest, DamagedTableIsADataError) {
  {
    // Writes text that is no table over the configuration table file. ConfigureProgram then shows
    // the error, waits for a key and returns -1.
    std::ofstream damaged("KVCONFIG.DBF", std::ios::binary | std::ios::trunc);
    damaged << "this is no table";
  }
  console_.Then([&] { EXPECT_TRUE(Showing("Error accessing configuration")); }).Key(' ');
  EXPECT_EQ(ConfigureProgram(), -1);
  EXPECT_TRUE(console_.ScriptDone());
  // Clears the error cell that the failure left set.
  SetError(0);
}

}  // namespace
}  // namespace kelvo
