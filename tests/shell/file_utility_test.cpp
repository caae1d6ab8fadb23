// The File Utility Menu and its archive and restore screens, driven through
// the headless console: the menu as drawn, the tool remembered between
// visits, a year archived and brought back, and the messages for bad dates
// and unusable files.
#include <filesystem>
#include <fstream>

#include "datastore/catalogue.h"
#include "datastore/record_ops.h"
#include "screen/input.h"
#include "shell/app/file_utility_menu.h"
#include "support/screen_fixture.h"

namespace kelvo {
namespace {

using Strings = std::vector<std::string>;

// Each test queues keys, clicks and Then checks on console_ first and then calls FileUtilityMenu,
// which works through that script; ScriptDone confirms every step was used.
class FileUtilityTest : public test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The menu keeps the last tool chosen between calls, so it is reset here; every test then
    // opens with row 5 highlighted whatever an earlier test left.
    ResetFileUtilityMenu();
  }

  // R-12 counted at the end of 1993 and 1994; one acquisition, disposal
  // and job in each of 1993, 1994 and 1995.
  void FillShop() {
    AddRecord(kRefrigerants, {"R-12"});
    AddRecord(kPhysicalInventories, {"19931231", "R-12", "TECH", "100.00", "90.00"});
    AddRecord(kPhysicalInventories, {"19941231", "R-12", "TECH", "90.00", "80.00"});
    // Every transaction is dated June 1 of its year (e.g. 19930601), so a range of 01-01-1993 to
    // 12-31-1994 takes the 1993 and 1994 rows and leaves the 1995 ones.
    for (const char* year : {"1993", "1994", "1995"}) {
      std::string date = std::string(year) + "0601";
      AddRecord(kAcquisitions, {std::string("A") + year, date, "R-12", "10.00"});
      AddRecord(kDisposals, {std::string("D") + year, date, "R-12", "5.00"});
      AddRecord(kJobUsage, {std::string("J") + year, date, "TECH", "CUSTOMER", "", "", "", "", "", "", "R-12"});
    }
  }

  // Counts how often one tone appears in the console's tone log. The tests expect two 1500 tones
  // after a completed archive or restore and none after a refused or failed one; ClearTones
  // empties the log between runs.
  int Count(int tone) {
    int n = 0;
    for (int t : console_.Tones()) n += t == tone;
    return n;
  }

  // The highlighted menu row (5, 8, 11 or 14), 0 for none.
  int HighlightedRow() {
    // The four items sit on rows 5, 8, 11 and 14, and their 26-wide text starts at column 27. A
    // row counts as highlighted when that cell carries attribute 112.
    for (int row : {5, 8, 11, 14})
      if (console_.AttrAt(row, 27) == 112) return row;
    return 0;
  }
};

// Every check runs while the menu waits for its first key, and Esc then leaves the menu.
TEST_F(FileUtilityTest, MenuAsDrawn) {
  console_
      .Then([&] {
        EXPECT_EQ(console_.Text(1, 1, 8), "  Menu  ");
        EXPECT_EQ(console_.Text(1, 32, 17), "File Utility Menu");
        EXPECT_EQ(console_.AttrAt(1, 32), 31);
        EXPECT_EQ(console_.CharAt(1, 9), 179);
        EXPECT_EQ(console_.CharAt(2, 9), 207);
        EXPECT_EQ(console_.Text(5, 27, 26), "   Archive Data to Disk   ");
        EXPECT_EQ(console_.Text(8, 27, 26), " Unarchive Data from Disk ");
        EXPECT_EQ(console_.Text(11, 27, 26), "   Compress Data Files    ");
        EXPECT_EQ(console_.Text(14, 27, 26), "   Re-Index Data Files    ");
        EXPECT_EQ(HighlightedRow(), 5);
        EXPECT_EQ(console_.AttrAt(8, 28), 31);   // the U of Unarchive
        EXPECT_EQ(console_.AttrAt(11, 30), 31);  // the C of Compress
        EXPECT_EQ(console_.Text(17, 12, 58), "Select an option by using the arrow keys to highlight your");
        EXPECT_EQ(console_.Text(18, 12, 57), "choice and pressing ENTER, by pressing the letter in high");
        EXPECT_EQ(console_.Text(19, 12, 55), "intensity of the command of your choice, or by clicking");
        EXPECT_EQ(console_.Text(20, 29, 23), "the mouse on a command.");
        EXPECT_EQ(console_.Text(24, 3, 7), " Alt H ");
        EXPECT_EQ(console_.Text(24, 12, 4), "Help");
        EXPECT_EQ(console_.Text(24, 19, 7), "  Esc  ");
        EXPECT_EQ(console_.Text(24, 28, 9), "Main Menu");
        EXPECT_EQ(console_.AttrAt(24, 19), 143);
      })
      .Key(key::kEsc);
  FileUtilityMenu();
  EXPECT_TRUE(console_.ScriptDone());
}

// Three FileUtilityMenu calls share one script. The first Esc leaves the Compress screen and lands
// back on row 11; the second leaves the menu, so the next call shows that the choice was
// remembered.
TEST_F(FileUtilityTest, RemembersTheLastToolAcrossVisits) {
  // Compress chosen by its letter and left at its opening screen.
  console_.Key('c')
      .Then([&] { EXPECT_NE(Find("File Compression Utility").first, 0); })
      .Key(key::kEsc)
      .Then([&] { EXPECT_EQ(HighlightedRow(), 11); })
      .Key(key::kEsc);
  FileUtilityMenu();
  // Down from Compress moves to Re-Index on row 14, and Enter opens it; the third visit then opens
  // on row 14.
  console_.Then([&] { EXPECT_EQ(HighlightedRow(), 11); })
      .Key(key::kDown)
      .Key(key::kEnter)
      .Then([&] { EXPECT_NE(Find("File Reindexing Utility").first, 0); })
      .Key(key::kEsc)
      .Click(24, 20);  // the Esc button
  // The click on the Esc button at row 24, column 20 leaves the menu as the Esc key does.
  FileUtilityMenu();
  console_.Then([&] { EXPECT_EQ(HighlightedRow(), 14); }).Key(key::kEsc);
  FileUtilityMenu();
  EXPECT_TRUE(console_.ScriptDone());
}

TEST_F(FileUtilityTest, ArchivesAYearAndBringsItBack) {
  FillShop();
  console_.Key('a')
      .Then([&] {
        EXPECT_NE(Find("Archive Data to Disk").first, 0);
        EXPECT_NE(Find("From Date:").first, 0);
      })
      .Type("01011993")
      .Type("123194")
      .Key(key::kTab)  // a two-digit year, ended with Tab
      .Then([&] {
        // The From date was typed with eight digits and the To date with six. Both show as
        // MM-DD-YYYY, so 94 is taken as 1994.
        EXPECT_EQ(Text(12, 40, 10), "01-01-1993");
        EXPECT_EQ(Text(14, 40, 10), "12-31-1994");
      })
      .Key(key::kF10)
      .Then([&] { EXPECT_EQ(HighlightedRow(), 5); })  // back in the menu on the same tool
      .Key(key::kEsc);
  FileUtilityMenu();
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Count(1500), 2);
  // After archiving 1993-1994, only A1995 stays in the live acquisitions. The inventory count of
  // 19941231 stays in the live table although it falls on the To date, while 19931231 moves to the
  // archive.
  EXPECT_EQ(Column(kAcquisitions, 1), Strings{"A1995"});
  EXPECT_EQ(Column(kArchivedAcquisitions, 1), (Strings{"A1993", "A1994"}));
  EXPECT_EQ(Column(kArchivedDisposals, 1), (Strings{"D1993", "D1994"}));
  EXPECT_EQ(Column(kArchivedJobUsage, 1), (Strings{"J1993", "J1994"}));
  EXPECT_EQ(Column(kPhysicalInventories, 1), Strings{"19941231"});
  EXPECT_EQ(Column(kArchivedInventories, 1), Strings{"19931231"});

  // Both dates blank: everything archived comes back.
  console_.ClearTones();
  // With both dates left blank, F10 restores every archived row and empties the archive tables.
  console_.Key('u')
      .Then([&] { EXPECT_NE(Find("Unarchive Data from Disk").first, 0); })
      .Key(key::kF10)
      .Then([&] { EXPECT_EQ(HighlightedRow(), 8); })
      .Key(key::kEsc);
  FileUtilityMenu();
  // ClearTones ran before this run, so the two tones counted here belong to the restore alone.
  EXPECT_EQ(Count(1500), 2);
  EXPECT_EQ(Column(kAcquisitions, 1), (Strings{"A1993", "A1994", "A1995"}));
  EXPECT_EQ(Column(kJobUsage, 1), (Strings{"J1993", "J1994", "J1995"}));
  EXPECT_EQ(Column(kPhysicalInventories, 1), (Strings{"19931231", "19941231"}));
  EXPECT_TRUE(Column(kArchivedAcquisitions, 1).empty());
  EXPECT_TRUE(Column(kArchivedInventories, 1).empty());
}

TEST_F(FileUtilityTest, BadDatesAreRefusedWithAMessage) {
  FillShop();
  // The date 13451993 has month 13 and brings the invalid-date message, which a space dismisses.
  // An eight-digit date then moves to the next field without Tab, so the next two dates fill From
  // and To.
  console_.Key('a')
      .Type("13451993")
      .Then([&] { EXPECT_NE(Find("Invalid date - please try again!").first, 0); })
      .Key(' ')
      .Type("12311994")  // a full date moves on to the next field
      .Type("01011993")
      .Then([&] {
        EXPECT_EQ(Text(12, 40, 10), "12-31-1994");
        EXPECT_EQ(Text(14, 40, 10), "01-01-1993");
      })
      .Key(key::kF10)
      .Then([&] { EXPECT_NE(Find("From Date is after To Date - please try again!").first, 0); })
      .Key(' ')
      .Key(key::kEsc)
      .Key(key::kEsc);
  FileUtilityMenu();
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Count(1500), 0);
  EXPECT_EQ(Column(kAcquisitions, 1), (Strings{"A1993", "A1994", "A1995"}));
}

TEST_F(FileUtilityTest, UnusableArchiveFileStopsTheRunWithItsMessage) {
  FillShop();
  // Text written over the archived-disposals file means it cannot open as a table.
  std::ofstream(TableFileName(kArchivedDisposals), std::ios::binary) << "not a table";
  // The archive run moves the acquisitions first, then stops at the disposals archive with message
  // number 3. Disposals and jobs stay in the live tables, and the menu returns to row 5.
  console_.Key('a')
      .Key(key::kF10)
      .Then([&] { EXPECT_NE(Find("Error opening archive file 3").first, 0); })
      .Key(' ')
      .Then([&] { EXPECT_EQ(HighlightedRow(), 5); })
      .Key(key::kEsc);
  FileUtilityMenu();
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Count(1500), 0);
  // The acquisitions before it were archived and stay so.
  EXPECT_EQ(Column(kArchivedAcquisitions, 1), (Strings{"A1993", "A1994"}));
  EXPECT_EQ(Column(kDisposals, 1), (Strings{"D1993", "D1994", "D1995"}));
  EXPECT_EQ(Column(kJobUsage, 1), (Strings{"J1993", "J1994", "J1995"}));

  // Restore also stops at an archive file, reported as number 13. The two archived acquisitions
  // are back in the live table before that, so all three show afterwards.
  console_.Key('u')
      .Key(key::kF10)
      .Then([&] { EXPECT_NE(Find("Error opening archive file 13").first, 0); })
      .Key(' ')
      .Key(key::kEsc);
  FileUtilityMenu();
  EXPECT_EQ(Column(kAcquisitions, 1), (Strings{"A1993", "A1994", "A1995"}));
}

// Alt H opens the help page from the menu and from the archive form, and so does a click at row
// 24, column 5 on the form. Esc closes the page and a click at column 20 leaves the form.
TEST_F(FileUtilityTest, HelpPagesAndButtonsOfTheMenuAndTheForm) {
  console_.Key(key::kAltH)
      .Then([&] {
        EXPECT_NE(Find("File Utility Menu").first, 0);
        EXPECT_NE(Find("Tools that look after").first, 0);
      })
      .Key(key::kEsc)
      .Key('a')
      .Key(key::kAltH)
      .Then([&] { EXPECT_NE(Find("Archive, Restore, Compress, Re-Index").first, 0); })
      .Key(key::kEsc)
      .Click(24, 5)  // the form's Alt H button
      .Then([&] { EXPECT_NE(Find("Archive, Restore, Compress, Re-Index").first, 0); })
      .Key(key::kEsc)
      .Click(24, 20)  // the form's Esc button leaves it
      .Then([&] { EXPECT_EQ(HighlightedRow(), 5); })
      .Key(key::kEsc);
  FileUtilityMenu();
  EXPECT_TRUE(console_.ScriptDone());
}

}  // namespace
}  // namespace kelvo
