#include "inventory/refrigerants.h"

#include <algorithm>
#include <random>

#include "core/calendar.h"
#include "core/error_cell.h"
#include "core/text.h"
#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "screen/input.h"
#include "screen/sound_time.h"
#include "shell/ui/window.h"
#include "support/dbase_reference.h"
#include "support/screen_fixture.h"

namespace kelvo {
namespace {

constexpr int kTypeRow = 4, kFieldCol = 24;

class RefrigerantScreenTest : public test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    BeginSession();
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
      .Key(key::kPgUp)
      .Then([&] { EXPECT_EQ(ShownType(), "R-22"); })
      .Key(key::kPgUp)
      .Then([&] { EXPECT_EQ(ShownType(), "R-134A"); })
      .Key(key::kPgUp)
      .Then([&] {
        EXPECT_EQ(ShownType(), "R-134A");
        EXPECT_EQ(Count(110), 2);
      })
      .Key(key::kCtrlPgDn)
      .Then([&] { EXPECT_EQ(ShownType(), "R-410A"); })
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
  console_.Key(key::kF10).Then([&] { EXPECT_NE(Find("You must enter a refrigerant type").first, 0); }).Key(key::kEnter);
  TypeAndSave("R-12");
  TypeAndSave("R-502");
  console_.Key(key::kF2).Key(key::kPgUp).Then([&] { EXPECT_EQ(ShownType(), "R-12"); }).Key(key::kEsc);
  EXPECT_EQ(RunRefrigerants(), 0);
  console_
      .Then([&] {
        EXPECT_EQ(ModeLabel(), " Browse ");
        EXPECT_EQ(ShownType(), "R-12");
      })
      .Key(key::kEsc);
  EXPECT_EQ(RunRefrigerants(), 0);
  EXPECT_TRUE(console_.ScriptDone());
}

TEST_F(RefrigerantScreenTest, DeletingTheOnlyRecordLandsInAddMode) {
  AddRecord(kRefrigerants, {"R-22"});
  AddRecord(kAcquisitions, {"INV1", "19930315", "R-22", "   10.00"});
  console_.Then([&] { EXPECT_EQ(ShownType(), "R-22"); })
      .Key(key::kF4)
      .Then([&] { EXPECT_NE(Find("Delete R-22 and its 1 transaction over three years old?").first, 0); })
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

// YYYYMMDD of a day number.
std::string RecordDate(int day) {
  const std::string text = DayToText(day);  // MM-DD-YYYY
  return text.substr(6, 4) + text.substr(0, 2) + text.substr(3, 2);
}

// The oldest day still within three years of keeping on `today`: the same
// day three years back; on February 29, March 1 three years back; on March
// 1 after a leap year three years back, that February 29.
int RetentionBoundary(int today) {
  const std::string text = DayToText(today);
  const std::string year = std::to_string(std::stoi(text.substr(6, 4)) - 3);
  const int leap_day = TextToDay("02-28-" + year) + 1;
  if (text.substr(0, 5) == "02-29") return leap_day;
  if (text.substr(0, 5) == "03-01" && DayToText(leap_day).substr(0, 5) == "02-29") return leap_day;
  return TextToDay(text.substr(0, 6) + year);
}

// MM-DD-YYYY of the same day three years after a day number (March 1 for
// February 29).
std::string ThreeYearsOn(int day) {
  const std::string text = DayToText(day);
  const std::string year = std::to_string(std::stoi(text.substr(6, 4)) + 3);
  return text.substr(0, 5) == "02-29" ? "03-01-" + year : text.substr(0, 6) + year;
}

// F4 on a refrigerant whose transactions are within three years of keeping
// is refused with their count and the last day they must be kept; older
// ones are named by a question with No preset, and Enter keeps everything;
// a type with none gets the usual question.
TEST_F(RefrigerantScreenTest, DeleteKeepsTransactionsWithinThreeYears) {
  const int today = Today();
  const int boundary = RetentionBoundary(today);
  struct Case {
    std::string type;
    std::vector<int> days;  // transaction dates as offsets from the boundary
    std::string shown;      // the refusal or the question
    bool refused;
  };
  const std::vector<Case> cases = {
      {"R-A", {0}, "1 transaction of R-A must be kept until " + ThreeYearsOn(boundary), true},
      {"R-B", {1}, "1 transaction of R-B must be kept until " + ThreeYearsOn(boundary + 1), true},
      {"R-C", {-1}, "Delete R-C and its 1 transaction over three years old?", false},
      {"R-D", {}, "Really want to delete this record?", false},
      // The youngest kept one sets the day; the older ones do not count.
      {"R-E", {-400, -1, 0, 200, 30}, "3 transactions of R-E must be kept until " + ThreeYearsOn(boundary + 200), true},
      {"R-F", {-1, -30, -5000}, "Delete R-F and its 3 transactions over three years old?", false},
  };
  for (const Case& c : cases) {
    AddRecord(kRefrigerants, {c.type});
    // Spread over the four tables the delete reaches.
    for (std::size_t i = 0; i < c.days.size(); ++i) {
      const std::string date = RecordDate(boundary + c.days[i]);
      const std::string number = c.type + std::to_string(i);
      switch (i % 4) {
        case 0:
          AddRecord(kDisposals, {number, date, c.type});
          break;
        case 1:
          AddRecord(kJobUsage, {number, date, "", "", "", "", "", "", "", "", c.type});
          break;
        case 2:
          AddRecord(kPhysicalInventories, {date, c.type});
          break;
        default:
          AddRecord(kAcquisitions, {number, date, c.type, "    1.00"});
          break;
      }
    }
  }
  // A transaction of another type, and one whose type differs only in
  // letter case (the delete leaves it), are not counted.
  AddRecord(kAcquisitions, {"OTHER", RecordDate(today), "R-AB", "    1.00"});
  AddRecord(kDisposals, {"CASE", RecordDate(today), "r-c"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    console_.Key(key::kF3)
        .Type(c.type)
        .Key(key::kF10)
        .Then([&] { EXPECT_EQ(ShownType(), c.type); })
        .Key(key::kF4)
        .Then([&] { EXPECT_NE(Find(c.shown).first, 0) << c.shown; });
    if (c.refused) {
      console_.Key(key::kEnter).Then([&] { EXPECT_EQ(ShownType(), c.type); });
    } else if (!c.days.empty()) {
      console_
          .Then([&] { EXPECT_NE(Find(c.shown + " N").first, 0); })  // No preset
          .Key(key::kEnter)
          .Then([&] { EXPECT_EQ(ShownType(), c.type); })
          .Key(key::kF4)
          .Key('y');
    } else {
      console_.Then([&] { EXPECT_NE(Find(c.shown + " Y").first, 0); }).Key(key::kEnter);
    }
  }
  console_.Key(key::kEsc);
  EXPECT_EQ(RunRefrigerants(), 0);
  EXPECT_TRUE(console_.ScriptDone()) << console_.ScriptLeft();
  EXPECT_EQ(Column(kRefrigerants, 1), (std::vector<std::string>{"R-A", "R-B", "R-E"}));
  // Kept: R-A's and R-B's, all five of R-E's, the other type's and r-c's.
  auto sorted = [&](int table, int field) {
    std::vector<std::string> column = Column(table, field);
    std::sort(column.begin(), column.end());
    return column;
  };
  EXPECT_EQ(sorted(kDisposals, 3), (std::vector<std::string>{"R-A", "R-B", "R-E", "R-E", "r-c"}));
  EXPECT_EQ(sorted(kJobUsage, 11), (std::vector<std::string>{"R-E"}));
  EXPECT_EQ(sorted(kPhysicalInventories, 2), (std::vector<std::string>{"R-E"}));
  EXPECT_EQ(sorted(kAcquisitions, 3), (std::vector<std::string>{"R-AB", "R-E"}));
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
      .Key(key::kBackspace)
      .Key(key::kBackspace)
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
  console_
      .Then([&] { EXPECT_EQ(console_.AttrAt(14, 7), 159); })  // hint highlighted in Add mode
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

namespace kelvo {
namespace {

TEST_F(RefrigerantScreenTest, EmptyVendorListIsNoDataError) {
  console_.Type("R-22");
  for (int i = 0; i < 7; ++i) console_.Key(key::kTab);
  console_.Key(key::kF8)
      .Then([&] { EXPECT_NE(Find("No lookup records on file").first, 0); })
      .Key(key::kEnter)
      .Type("Nobody")  // a vendor not on file stays as typed
      .Key(key::kF10)
      .Key(key::kEsc);
  EXPECT_EQ(RunRefrigerants(), 0);
  EXPECT_EQ(Column(kRefrigerants, 8), (std::vector<std::string>{"Nobody"}));
}

TEST_F(RefrigerantScreenTest, VendorHintFollowsTheCursorAndModeChanges) {
  AddRecord(kRefrigerants, {"R-12"});
  console_.Key(key::kF1);
  for (int i = 0; i < 7; ++i) console_.Key(key::kTab);
  console_
      .Then([&] {
        EXPECT_EQ(console_.AttrAt(14, 7), 159);
        EXPECT_EQ(console_.AttrAt(14, 22), 159);
      })
      .Key(key::kF3)  // leaves the field by a mode change
      .Then([&] {
        EXPECT_EQ(console_.AttrAt(14, 7), 31);
        EXPECT_EQ(console_.AttrAt(14, 22), 31);
      })
      .Key(key::kEsc);
  EXPECT_EQ(RunRefrigerants(), 0);
}

// A save refused for a blank type sends the cursor from the supplier field
// back to field 1; a save that succeeds does the same. The hint follows.
TEST_F(RefrigerantScreenTest, VendorHintFollowsTheCursorAfterASave) {
  for (int i = 0; i < 7; ++i) console_.Key(key::kTab);
  console_.Then([&] { EXPECT_EQ(console_.AttrAt(14, 7), 159); })
      .Key(key::kF10)
      .Then([&] { EXPECT_NE(Find("You must enter a refrigerant type").first, 0); })
      .Key(' ')
      .Then([&] {
        EXPECT_EQ(console_.AttrAt(14, 7), 31);
        EXPECT_EQ(console_.AttrAt(14, 22), 31);
      })
      .Type("R-22");
  for (int i = 0; i < 7; ++i) console_.Key(key::kTab);
  console_.Then([&] { EXPECT_EQ(console_.AttrAt(14, 7), 159); })
      .Key(key::kF10)
      .Then([&] {
        EXPECT_EQ(console_.AttrAt(14, 7), 31);
        EXPECT_EQ(ShownType(), "");
      })
      .Key(key::kEsc);
  EXPECT_EQ(RunRefrigerants(), 0);
  EXPECT_EQ(Column(kRefrigerants, 1), (std::vector<std::string>{"R-22"}));
}

TEST_F(RefrigerantScreenTest, ModeLabelClickAndHelp) {
  AddRecord(kRefrigerants, {"R-22"});
  console_
      .Click(1, 3)  // the mode label opens the mode menu
      .Then([&] { EXPECT_NE(Find("Go to SEARCH mode").first, 0); })
      .Key('s')
      .Then([&] { EXPECT_EQ(ModeLabel(), " Search "); })
      .Click(1, 3)
      .Key('s')  // the current mode: nothing happens
      .Then([&] { EXPECT_EQ(ModeLabel(), " Search "); })
      .Key(key::kAltH)
      .Then([&] { EXPECT_EQ(Find("Go to SEARCH mode").first, 0); })
      .Key(key::kEsc)
      .Click(24, 22);  // the Esc button of the status bar leaves
  EXPECT_EQ(RunRefrigerants(), 0);
  EXPECT_TRUE(console_.ScriptDone());
}

// Any key or click at any moment: the screen never crashes, and whatever
// it saved leaves the table and both indexes in step.
TEST_F(RefrigerantScreenTest, RandomKeysKeepTheFilesConsistent) {
  AddRecord(kVendors, {"Acme Supply", "", "", "", "", "", "5551234567"});
  for (const char* type : {"R-11", "R-12", "R-22", "R-502"}) AddRecord(kRefrigerants, {type});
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
                      key::kLeft,
                      key::kRight,
                      key::kHome,
                      key::kEnd,
                      key::kIns,
                      key::kDel,
                      key::kTab,
                      key::kShiftTab,
                      key::kEnter,
                      key::kBackspace,
                      key::kAltH,
                      key::kEsc,
                      'y',
                      'n',
                      'R',
                      '-',
                      '1',
                      '2',
                      '4',
                      'a',
                      ' ',
                      '.',
                      '9'};
  std::mt19937 rng(20261213);
  for (int round = 0; round < 300; ++round) {
    std::string trail;
    for (int i = 0; i < 80; ++i) {
      if (rng() % 10 == 0) {
        int r = 1 + static_cast<int>(rng() % 25), c = 1 + static_cast<int>(rng() % 80);
        console_.Click(r, c);
        trail += " click(" + std::to_string(r) + "," + std::to_string(c) + ")";
      } else {
        int k = keys[rng() % std::size(keys)];
        console_.Key(k);
        trail += " " + std::to_string(k);
      }
    }
    try {
      while (RunRefrigerants() == 0) {
      }
      FAIL() << "a data error in round " << round << ": " << ErrorCode() << "\nkeys:" << trail
             << "\nleft: " << console_.ScriptLeft();
    } catch (const HeadlessScriptEnded&) {
    }
    CloseAllTables();
    ResetWindows();
    SetError(0);
  }
  // The unique index holds exactly the live types, once each, in order.
  std::vector<std::string> by_index = Column(kRefrigerants, 1);
  std::vector<std::string> sorted = by_index;
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return UpperCase(PadRight(a, 30)) < UpperCase(PadRight(b, 30));
  });
  EXPECT_EQ(by_index, sorted);
  test::RefTable table = test::ReadReferenceTable((data_dir_ / "KVINVENT.DBF").string());
  ASSERT_TRUE(table.error.empty()) << table.error;
  std::size_t live = 0;
  for (const std::string& record : table.records) live += record[0] == ' ';
  EXPECT_EQ(live, by_index.size());
  EXPECT_EQ(Column(kRefrigerants, 1, 2).size(), live);
}

}  // namespace
}  // namespace kelvo
