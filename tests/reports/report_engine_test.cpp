// The common run of every report, driven through the inventory report:
// destinations, refusals, output errors, halting with Esc, paging and the
// deletion rules of the output file.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "formdata/support_files.h"
#include "reports/report_fixture.h"
#include "reports/stock_reports.h"
#include "shell/ui/messages.h"

namespace kelvo::test {
namespace {

// kTitle is the inventory report's title, used for the header on every page.
constexpr std::string_view kTitle = "Refrigerant Inventory Report";

class ReportEngineTest : public ReportTest {
 protected:
  // Types are zero-padded to four digits, so string order matches number order; e.g. i = 3 gives
  // "R-0003", "Gas 3" and level "3.50".
  void AddTypes(int count) {
    std::vector<std::vector<std::string>> records;
    for (int i = 1; i <= count; ++i) {
      char type[16];
      std::snprintf(type, sizeof type, "R-%04d", i);
      records.push_back({type, "Gas " + std::to_string(i), "", "", "", "", "", "", "", Num(std::to_string(i) + ".50")});
    }
    AddRecords(kRefrigerants, records);
  }
  // Detail rebuilds the line the report prints for record i, from the same values AddTypes stored.
  static std::string Detail(int i) {
    char type[16];
    std::snprintf(type, sizeof type, "R-%04d", i);
    return kelvo::Column(type, 30) + "  " + kelvo::Column("Gas " + std::to_string(i), 30) + "  " +
           kelvo::Column(Num(std::to_string(i) + ".50"), 15);
  }
  static std::string Headings() {
    return kelvo::Column("REFRIGERANT", 30) + "  " + kelvo::Column("CHEMICAL NAME", 30) + "  " + "  CURRENT LEVEL\r\n" +
           std::string(80, '-') + "\r\n";
  }
  // Page is what begins each page: header with that page number, then the headings.
  static std::string Page(int page) { return PageHeaderText(80, kTitle, page) + Headings(); }
  // Report(first, last) is a one-page report; e.g. Report(2, 2) holds only R-0002 and closing
  // lines for one record.
  static std::string Report(int first, int last) {
    std::string text = Page(1);
    for (int i = first; i <= last; ++i) text += Detail(i) + "\r\n";
    return text + ClosingLines(last - first + 1);
  }
  // To the destination field of REPORT1 and type a name there.
  void ToDestination(const std::string& name) {
    for (int i = 0; i < 5; ++i) console_.Key(key::kTab);
    TypeDestination(name);
  }
};

TEST_F(ReportEngineTest, FileReportStaysOnDiskWithExactText) {
  AddTypes(3);
  ToDestination("OUT.TXT");
  // The check runs while the form is back after F10; the report must also leave no "SCREEN" file.
  console_.Key(key::kF10).Then([&] { EXPECT_EQ(Count(1500), 1); }).Key(key::kEsc);
  Run(InventoryReport());
  EXPECT_EQ(ReadFile("OUT.TXT"), Report(1, 3));
  EXPECT_FALSE(Exists("SCREEN"));
}

TEST_F(ReportEngineTest, ScreenAndPrinterWithoutPortOpenTheViewerAndLeaveNoFile) {
  AddTypes(2);
  // PRINTER without a printer port set behaves like SCREEN: a viewer opens on a temporary "SCREEN"
  // file.
  for (std::string destination : {"SCREEN", "PRINTER"}) {
    SCOPED_TRACE(destination);
    if (destination == "SCREEN")
      ToDestination("SCREEN");
    else
      for (int i = 0; i < 5; ++i) console_.Key(key::kTab);
    // The first Esc closes the viewer and deletes "SCREEN"; the second leaves the form.
    console_.Key(key::kF10)
        .Then([&] {
          EXPECT_TRUE(Shown("Use the arrow keys, PgUp, PgDn, Home and End to browse. Press ESC to exit."));
          EXPECT_TRUE(Shown("R-0002"));
          EXPECT_TRUE(Exists("SCREEN"));
        })
        .Key(key::kEsc)
        .Then([&] {
          EXPECT_FALSE(Exists("SCREEN"));
          EXPECT_TRUE(Shown("Refrigerant Inventory Report")) << "the form is back";
        })
        .Key(key::kEsc);
    Run(InventoryReport());
  }
}

TEST_F(ReportEngineTest, PrinterReportWritesControlStringsAndKeepsTheDevice) {
  AddTypes(1);
  CurrentReportSettings().printer_port = '2';
  std::string printer = PrinterFile(2);  // stands in for the printer device
  for (int i = 0; i < 5; ++i) console_.Key(key::kTab);
  console_.Key(key::kF10).Key(key::kEsc);
  Run(InventoryReport());
  // Printer output is the full report wrapped in "<NORMAL>" strings, and no "LPT2" file is left in
  // the working directory.
  EXPECT_EQ(ReadFile(printer), "<NORMAL>" + Report(1, 1) + "<NORMAL>");
  EXPECT_FALSE(Exists("LPT2"));
}

struct OutputFailure {
  const char* name;
  char port;
  const char* destination;  // nullptr: PRINTER
  const char* message;
};

TEST_F(ReportEngineTest, OutputThatCannotBeOpenedIsReportedAndNothingIsDeleted) {
  AddTypes(1);
  std::filesystem::create_directory("SUBDIR");
  MapPrinterPort(1, (data_dir_ / "no-such-printer").string());
  // Port 1 is mapped to a path that doesn't exist, port '\0' means no port, and file destinations
  // are a directory, a missing directory and a file that can't be written.
  const OutputFailure cases[] = {
      {"no printer device", '1', nullptr, "Error 53 occurred"},
      {"settings never read", '\0', nullptr, "Error 53 occurred"},
      {"a directory", '0', "SUBDIR", "Error 75 occurred"},
      {"a missing directory", '0', "NODIR/OUT.TXT", "Error 53 occurred"},
      {"a file that takes no writes", '0', "/proc/version", "Error 86 occurred"},
  };
  for (const OutputFailure& c : cases) {
    SCOPED_TRACE(c.name);
    CurrentReportSettings().printer_port = c.port;
    if (c.destination)
      ToDestination(c.destination);
    else
      for (int i = 0; i < 5; ++i) console_.Key(key::kTab);
    console_.Key(key::kF10).Then([&] { EXPECT_TRUE(Shown(c.message)); }).Key(' ').Key(key::kEsc);
    Run(InventoryReport());
    // After each failure nothing is counted, and the directory named as the destination survives.
    EXPECT_EQ(Count(1500), 0);
  }
  EXPECT_TRUE(std::filesystem::is_directory("SUBDIR"));
}

TEST_F(ReportEngineTest, PrinterOffLineAtTheFirstHeader) {
  AddTypes(1);
  // A device that refuses every write, as a printer out of paper does.
  CurrentReportSettings().printer_port = '3';
  // On Linux /dev/full fails every write, so the first header write fails and the off-line message
  // appears.
  MapPrinterPort(3, "/dev/full");
  for (int i = 0; i < 5; ++i) console_.Key(key::kTab);
  console_.Key(key::kF10).Then([&] { EXPECT_TRUE(Shown(MessageText(msg::kPrinterOffLine))); }).Key(' ').Key(key::kEsc);
  Run(InventoryReport());
}

struct Refused {
  const char* destination;
  const char* message;
};

TEST_F(ReportEngineTest, DestinationsThatAreRefusedBeforeAnythingIsOpened) {
  AddTypes(1);
  // Table and index bytes are saved so the test can show that no refused name changed them.
  std::string table_before = ReadFile("KVINVENT.DBF");
  std::string index_before = ReadFile("KVINVEN1.NDX");
  // Links that lead to the program's files under other names.
  std::filesystem::create_symlink("KVINVENT.DBF", "LINK.TXT");
  std::filesystem::create_hard_link("KVINVENT.DBF", "HARD.TXT");
  std::filesystem::create_symlink("KVINVEN1.NDX", "INDEX.TXT");
  std::filesystem::create_symlink(SupportFilePath(kFormLibraryFile), "FORMS.TXT");
  // A link to a journal that doesn't exist yet is refused too, and the journal is still not
  // created.
  std::filesystem::create_symlink("KELVO.JNL", "LATER.TXT");  // a file not there yet
  std::ofstream("KELVO.LCK") << "1";
  std::filesystem::create_hard_link("KELVO.LCK", "LOCK.TXT");
  // Refused names cover links, case variants, a "./" prefix, any .DBF name, a name with blanks and
  // an empty name.
  const Refused cases[] = {
      {"LINK.TXT", "That name belongs to a data file - please choose another"},
      {"HARD.TXT", "That name belongs to a data file - please choose another"},
      {"INDEX.TXT", "That name belongs to a data file - please choose another"},
      {"FORMS.TXT", "That name belongs to a data file - please choose another"},
      {"LATER.TXT", "That name belongs to a data file - please choose another"},
      {"LOCK.TXT", "That name belongs to a data file - please choose another"},
      {"KELVO.LCK", "That name belongs to a data file - please choose another"},
      {"kelvo.jnl", "That name belongs to a data file - please choose another"},
      {"KVINVENT.DBF", "That name belongs to a data file - please choose another"},
      {"kvinven1.ndx", "That name belongs to a data file - please choose another"},
      {"./KELVO.QFL", "That name belongs to a data file - please choose another"},
      {"OTHER.DBF", "That name belongs to a data file - please choose another"},
      {"MY FILE", "A file name may not contain blanks"},
      {"", "You must enter PRINTER, SCREEN or a file name"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.destination);
    ToDestination(c.destination);
    console_.Key(key::kF10)
        .Then([&] {
          EXPECT_TRUE(Shown(c.message));
          // No working window means the refusal comes before the run starts.
          EXPECT_FALSE(Shown(MessageText(msg::kWorking))) << "no working window";
        })
        .Key(' ')
        .Key(key::kEsc);
    Run(InventoryReport());
  }
  EXPECT_EQ(ReadFile("KVINVENT.DBF"), table_before);
  EXPECT_EQ(ReadFile("KVINVEN1.NDX"), index_before);
  // LINK.TXT is still a symlink, so the refused run didn't replace it with a file.
  EXPECT_TRUE(std::filesystem::is_symlink("LINK.TXT"));
  EXPECT_FALSE(Exists("KELVO.JNL"));
  EXPECT_FALSE(Exists("OTHER.DBF"));
  EXPECT_FALSE(Exists("MY FILE"));
}

struct Halt {
  const char* name;
  int polls_before_esc;  // records written before Esc is seen
};

TEST_F(ReportEngineTest, EscHaltsWithAFormFeedAndDeletesTheFile) {
  AddTypes(3);
  // A zero poll interval makes the count of idle polls equal the number of records written before
  // Esc.
  SetReportPollInterval(0);
  for (Halt h : {Halt{"at the first record", 0}, Halt{"at the last record", 2}}) {
    SCOPED_TRACE(h.name);
    console_.ClearTones();
    // First type R-0001, then one Tab plus four more reach the destination, the same five as
    // ToDestination.
    console_.Type("R-0001");
    console_.Key(key::kTab);
    for (int i = 0; i < 4; ++i) console_.Key(key::kTab);
    TypeDestination("HALT.TXT");
    console_.Key(key::kF10);
    if (h.polls_before_esc > 0) console_.Idle(h.polls_before_esc);
    console_.Key(key::kEsc)
        .Then([&] {
          // A halt deletes the file and keeps R-0001 in the form, unlike a complete run, which
          // clears the form.
          EXPECT_FALSE(Exists("HALT.TXT"));
          EXPECT_EQ(Count(1500), 0);
          EXPECT_TRUE(Shown("R-0001")) << "the selection is kept";
        })
        .Key(key::kEsc);
    Run(InventoryReport());
  }
}

TEST_F(ReportEngineTest, HaltedPrinterReportEndsWithFormFeedAndNormalPrint) {
  AddTypes(3);
  SetReportPollInterval(0);
  CurrentReportSettings().printer_port = '1';
  std::string printer = PrinterFile(1);
  for (int i = 0; i < 5; ++i) console_.Key(key::kTab);
  // After one idle poll, Esc halts the report; the second Esc leaves the form.
  console_.Key(key::kF10).Idle(1).Key(key::kEsc).Key(key::kEsc);
  Run(InventoryReport());
  // The halted printer run ends with two detail lines, a form feed and "<NORMAL>", with no closing
  // lines.
  EXPECT_EQ(ReadFile(printer), "<NORMAL>" + Page(1) + Detail(1) + "\r\n" + Detail(2) + "\r\n\f<NORMAL>");
}

TEST_F(ReportEngineTest, EmptySelectionStillWritesHeaderHeadingsAndClosingLine) {
  AddTypes(3);
  // Reversed range, and a range beyond the data.
  for (auto [first, last] : {std::pair{"R-0003", "R-0001"}, std::pair{"S", ""}}) {
    console_.Type(first).Key(key::kTab).Type(last);
    for (int i = 0; i < 4; ++i) console_.Key(key::kTab);
    TypeDestination("EMPTY.TXT");
    console_.Key(key::kF10).Key(key::kEsc);
    Run(InventoryReport());
    std::string expected = Page(1);
    // Past the last type the seek stays on the last one, which is within
    // an open range.
    if (std::string(first) == "S")
      expected += Detail(3) + "\r\n" + ClosingLines(1);
    else
      expected += ClosingLines(0);
    EXPECT_EQ(ReadFile("EMPTY.TXT"), expected) << first;
  }
}

struct Paging {
  int page_length;
  int lines_on_first_page;
};

TEST_F(ReportEngineTest, PagingRepeatsHeaderAndHeadings) {
  AddTypes(60);
  // Page length 66 and 0 both give 52 lines per page; length 6 gives one line per page.
  for (Paging p : {Paging{66, 52}, Paging{0, 52}, Paging{6, 1}}) {
    SCOPED_TRACE(p.page_length);
    CurrentReportSettings().page_length = p.page_length;
    for (int i = 0; i < 5; ++i) console_.Key(key::kTab);
    TypeDestination("PAGED.TXT");
    console_.Key(key::kF10).Key(key::kEsc);
    Run(InventoryReport());
    std::string expected = Page(1);
    int page = 1, on_page = 0;
    // A form feed and the next page follow every full page; with one line per page, even the 60th
    // detail is followed by a page 61 header before the closing lines.
    for (int i = 1; i <= 60; ++i) {
      expected += Detail(i) + "\r\n";
      if (++on_page == p.lines_on_first_page) {
        expected += "\f" + Page(++page);
        on_page = 0;
      }
    }
    expected += ClosingLines(60);
    EXPECT_EQ(ReadFile("PAGED.TXT"), expected);
  }
}

TEST_F(ReportEngineTest, WriteFailureInTheBodyDeletesThePartialFile) {
  // Over 1200 records the file passes 80000 bytes, so the size limit makes writes fail in the body
  // rather than at the header.
  AddTypes(1200);  // about 100,000 bytes of report
  struct rlimit old_limit {};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  // SIGXFSZ is ignored, so going over the limit makes the write fail with an error instead of
  // ending the process.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 80000;
  for (int i = 0; i < 5; ++i) console_.Key(key::kTab);
  TypeDestination("FULL.TXT");
  console_.Key(key::kF10)
      .Then([&] {
        EXPECT_TRUE(Shown("Error creating report"));
        // The limit is lifted as soon as the message is shown, before the run continues.
        setrlimit(RLIMIT_FSIZE, &old_limit);
      })
      .Key(' ')
      .Key(key::kEsc);
  // The limit is set only now, so writes during setup aren't capped.
  setrlimit(RLIMIT_FSIZE, &small);
  Run(InventoryReport());
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(Exists("FULL.TXT"));
  EXPECT_EQ(Count(1500), 0);
}

// First type R-0002 selects only the second record; after a complete run the form is cleared and
// its defaults set again.
TEST_F(ReportEngineTest, FormIsClearedAfterACompleteRunOnly) {
  AddTypes(2);
  console_.Type("R-0002");
  for (int i = 0; i < 5; ++i) console_.Key(key::kTab);
  TypeDestination("A.TXT");
  console_.Key(key::kF10)
      .Then([&] {
        EXPECT_FALSE(Shown("R-0002")) << "fields cleared";
        EXPECT_TRUE(Shown("PRINTER")) << "defaults set again";
        EXPECT_EQ(Attr(9, 3), 159) << "the first label highlighted";
      })
      .Key(key::kEsc);
  Run(InventoryReport());
  EXPECT_EQ(ReadFile("A.TXT"), Report(2, 2));
}

// Highlights follow the cursor from one label to the next; F8 opens a pick list, Down selects the
// second type, and Enter fills it into the field.
TEST_F(ReportEngineTest, LabelsFollowTheCursorAndF8FillsTheField) {
  AddTypes(3);
  console_
      .Then([&] {
        EXPECT_EQ(Attr(9, 3), 159);
        EXPECT_EQ(Attr(11, 6), 31);
      })
      .Key(key::kTab)
      .Then([&] {
        EXPECT_EQ(Attr(9, 3), 31);
        EXPECT_EQ(Attr(11, 5), 159);
        EXPECT_EQ(Attr(11, 29), 159);
      })
      .Key(key::kF8)
      .Key(key::kDown)
      .Key(key::kEnter)
      .Then([&] { EXPECT_EQ(TrimRight(Text(11, 31, 30)), "R-0002"); })
      .Key(key::kEsc);
  Run(InventoryReport());
}

}  // namespace
}  // namespace kelvo::test
