// The audit trail: the merge of the four sources by date in the fixed
// cycle, the running balance from the printed columns, the starting
// inventory chosen by the from date, the checks and their messages.
#include "reports/report_fixture.h"
#include "reports/stock_reports.h"

namespace kelvo::test {
namespace {

// Loss, gain and balance columns are 12 wide, formatted through Num.
std::string Amount(const std::string& text) { return Num(text, 12); }
// An empty loss or gain prints as 12 blanks, so the columns after it stay aligned.
const std::string kBlank12(12, ' ');

// This builds one expected detail line, with fields joined by two spaces. The widths are: kind 14,
// invoice 12, party 25, each amount 12 and technician 20. Only loss and gain may be blank; the
// balance is always printed.
std::string TrailLine(const std::string& date, const std::string& kind, const std::string& invoice,
                      const std::string& party, const std::string& loss, const std::string& gain,
                      const std::string& balance, const std::string& technician) {
  return date + "  " + kelvo::Column(kind, 14) + "  " + kelvo::Column(invoice, 12) + "  " + kelvo::Column(party, 25) +
         "  " + (loss.empty() ? kBlank12 : Amount(loss)) + "  " + (gain.empty() ? kBlank12 : Amount(gain)) + "  " +
         Amount(balance) + "  " + kelvo::Column(technician, 20);
}

// The heading widths match TrailLine field for field, followed by a rule of 132 dashes; every line
// ends in CRLF.
std::string Heading() {
  return "   DATE   " + std::string("  ") + " TRANSACTION  " + "  " + "INVOICE #   " + "  " +
         kelvo::Column("VENDOR OR CUSTOMER", 25) + "  " + "    LOSS    " + "  " + "    GAIN    " + "  " +
         "   BALANCE  " + "  " + kelvo::Column(" TECHNICIAN", 20) + "\r\n" + std::string(132, '-') + "\r\n";
}

std::string Title() { return "Refrigerant Audit Trail for " + kelvo::Column("R-22", 30); }

class AuditTrailTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // R-410A gets no inventory, so it can test the refusal for a type without a count.
    AddRecords(kRefrigerants, {{"R-12"}, {"R-22"}, {"R-410A"}});
    AddRecords(kPhysicalInventories, {
                                         {"19930101", "R-22", "Joe", Num("100.00"), Num("100.00"), Num("0.00")},
                                         {"19930201", "R-12", "Joe", Num("10.00"), Num("10.00"), Num("0.00")},
                                         {"19930301", "R-22", "Ann", Num("1102.75"), Num("1101.25"), Num("-1.50")},
                                     });
    // A1 and A0 share the first R-22 count's date, so that count already includes them. A4 is R-12
    // and stays out of every R-22 trail.
    AddRecords(kAcquisitions, {
                                  {"A1", "19930101", "R-22", Num("5.00"), "ACME"},
                                  {"A0", "19930101", "R-22", Num("7.00"), "ACME"},
                                  {"A2", "19930115", "R-22", Num("1000.00"), "ACME"},
                                  {"A3", "19930201", "R-22", Num("10.00"), "Cool Co"},
                                  {"A4", "19930201", "R-12", Num("50.00"), "Cool Co"},
                              });
    AddRecords(kDisposals, {
                               {"D1", "19930201", "R-22", Num("3.25"), "Recycler"},
                               {"D2", "19930401", "R-22", Num("2.00"), "Recycler"},
                           });
    // J1 nets 0.00 - 4.00 = -4.00, which prints as a loss of 4.00. J2 nets zero and prints as a
    // gain of 0.00.
    AddRecords(kJobUsage, {
                              {"J1", "19930201", "Bob", "Smith", "", "", "", "", "", "", "R-22", Num("0.00", 8),
                               Num("4.00", 8), Num("-4.00")},
                              {"J2", "19930215", "Bob", "Jones", "", "", "", "", "", "", "R-22", Num("2.00", 8),
                               Num("2.00", 8), Num("0.00")},
                          });
  }
  // Fills the form and writes the report to a file; the text written.
  std::string Produce(const std::string& type, const std::string& from, const std::string& to) {
    // Dates are typed as MMDDYY. The file is removed after reading, so each call starts without
    // it.
    console_.Type(type).Key(key::kTab);
    TypeDate(from);
    TypeDate(to);
    TypeDestination("TRAIL.TXT");
    console_.Key(key::kF10).Key(key::kEsc);
    Run(AuditTrailReport());
    std::string text = ReadFile("TRAIL.TXT");
    std::remove("TRAIL.TXT");
    return text;
  }
  std::string Expect(const std::vector<std::string>& lines) {
    return PageHeaderText(132, Title(), 1) + Heading() + Lines(lines) + ClosingLines(static_cast<int>(lines.size()));
  }
};

// The trail starts from the 01-01 inventory, with its counted 100.00 as the opening balance.
const std::string kStart = TrailLine("01-01-1993", " INVENTORY", "", "", "", "", "100.00", "Joe");
// The balance traces as 100 + 1000 = 1,100, then + 10 = 1,110, then - 3.25 = 1,106.75, then - 4 =
// 1,102.75. J2 adds nothing. The 03-01 count sets the balance to 1,101.25, and D2 brings it to
// 1,099.25. On 02-01 the lines run acquisition, disposal, then job usage.
const std::vector<std::string> kWholeTrail = {
    kStart,
    TrailLine("01-15-1993", " ACQUISITION", "A2", "ACME", "", "1,000.00", "1,100.00", ""),
    TrailLine("02-01-1993", " ACQUISITION", "A3", "Cool Co", "", "10.00", "1,110.00", ""),
    TrailLine("02-01-1993", " DISPOSAL", "D1", "Recycler", "3.25", "", "1,106.75", ""),
    TrailLine("02-01-1993", " JOB USAGE", "J1", "Smith", "4.00", "", "1,102.75", "Bob"),
    TrailLine("02-15-1993", " JOB USAGE", "J2", "Jones", "", "0.00", "1,102.75", "Bob"),
    TrailLine("03-01-1993", " INVENTORY", "", "", "1.50", "", "1,101.25", "Ann"),
    TrailLine("04-01-1993", " DISPOSAL", "D2", "Recycler", "2.00", "", "1,099.25", ""),
};

TEST_F(AuditTrailTest, MergesTheFourSourcesInDateOrderWithARunningBalance) {
  // Both acquisitions dated on the starting inventory's date are in its
  // count and are passed over.
  EXPECT_EQ(Produce("R-22", "", ""), Expect(kWholeTrail));
}

TEST_F(AuditTrailTest, FromAndToDatesChooseTheStartAndTheEnd) {
  const std::string later_start = TrailLine("03-01-1993", " INVENTORY", "", "", "", "", "1,101.25", "Ann");
  const std::string d2 = TrailLine("04-01-1993", " DISPOSAL", "D2", "Recycler", "2.00", "", "1,099.25", "");
  struct Case {
    const char* from;
    const char* to;
    std::vector<std::string> lines;
  };
  // The to date 02-01 keeps the first five lines, including all three entries of that day. A to
  // date of 12-31-92 falls before the start, so only the starting inventory line is printed.
  const Case cases[] = {
      {"020193", "", {later_start, d2}},  // between two inventories: the next one
      {"050193", "", {later_start, d2}},  // after all of them: the last one
      {"", "020193", {kWholeTrail.begin(), kWholeTrail.begin() + 5}},
      {"", "123192", {kStart}},  // to date before the start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.to);
    EXPECT_EQ(Produce("R-22", c.from, c.to), Expect(c.lines));
  }
}

TEST_F(AuditTrailTest, TheTypeIsCompletedWhenTheCursorLeavesIt) {
  // The lower-case partial entry is shown at row 13, column 30, completed and in capitals.
  console_.Type("r-2").Key(key::kTab).Then([&] { EXPECT_EQ(TrimRight(Text(13, 30, 30)), "R-22"); });
  console_.Key(key::kEsc);
  Run(AuditTrailReport());
}

TEST_F(AuditTrailTest, RefusalsLeaveTheFormAndOpenNothing) {
  struct Case {
    const char* type;
    const char* message;
  };
  // An empty type is refused, and so is R-410A, which has no inventory. Each shows its message,
  // and no report file is written.
  for (Case c :
       {Case{"", "You must specify a refrigerant"}, Case{"R-410A", "No inventory on record for this refrigerant"}}) {
    SCOPED_TRACE(c.message);
    console_.Type(c.type).Key(key::kTab).Key(key::kTab).Key(key::kTab);
    TypeDestination("TRAIL.TXT");
    console_.Key(key::kF10).Then([&] { EXPECT_TRUE(Shown(c.message)); }).Key(' ').Key(key::kEsc);
    Run(AuditTrailReport());
    EXPECT_FALSE(Exists("TRAIL.TXT"));
  }
}

TEST_F(AuditTrailTest, BalanceCarriesOverPageBreaks) {
  CurrentReportSettings().page_length = 17;  // 3 lines on a page
  std::string text = Produce("R-22", "", "");
  std::string expected = PageHeaderText(132, Title(), 1) + Heading();
  int page = 1;
  for (std::size_t i = 0; i < kWholeTrail.size(); ++i) {
    expected += kWholeTrail[i] + "\r\n";
    // Each break adds a form feed, a header with the next page number and the column heading
    // again. The balances continue unchanged across the break.
    if ((i + 1) % 3 == 0) expected += "\f" + PageHeaderText(132, Title(), ++page) + Heading();
  }
  expected += ClosingLines(static_cast<int>(kWholeTrail.size()));
  EXPECT_EQ(text, expected);
}

class NoInventoriesTest : public ReportTest {};

TEST_F(NoInventoriesTest, WithoutAnyPhysicalInventoryTheReportCannotStart) {
  AddRecords(kRefrigerants, {{"R-22"}});
  // With no inventory of any type, the message appears as soon as the report starts, before any
  // form is filled.
  console_.Then([&] { EXPECT_TRUE(Shown("No physical inventory records on file")); }).Key(' ');
  Run(AuditTrailReport());
  EXPECT_EQ(TableAt(kRefrigerants).handle, 0) << "tables closed";
}

}  // namespace
}  // namespace kelvo::test
