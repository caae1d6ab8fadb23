// Exact lines of the inventory report with its options and of the three
// transaction reports: filters, date limits and optional detail lines.
#include "reports/report_fixture.h"
#include "reports/stock_reports.h"
#include "reports/transaction_reports.h"

namespace kelvo::test {
namespace {

using kelvo::Column;

// InventoryOptionsTest adds nothing of its own; console_, AddRecords, Run and ReadFile all come
// from ReportTest, so a test only scripts keys and compares the whole output file.
class InventoryOptionsTest : public ReportTest {};

TEST_F(InventoryOptionsTest, StorageCommentsAndVendorLines) {
  // One refrigerant with storage, comment and vendor fields filled so each optional block can
  // appear; its empty sixth field comes out as a padded blank storage line in the expected text.
  AddRecords(kRefrigerants, {{"R-22", "Chlorodifluoromethane", "HCFC", "A1", "Shelf 3", "", "Cage B", "ACME Gas",
                              "3125550123", Num("12.50"), "Check valve", "Reorder in May"}});
  // Two Tabs pass the two range fields, and the three Y answers need no Tab because these
  // one-character option fields move on by themselves; the expected text shows all three optional
  // blocks.
  console_.Key(key::kTab).Key(key::kTab).Type("Y").Type("Y").Type("Y");
  TypeDestination("INV.TXT");
  // F10 runs the report with the form as filled, and the following Esc leaves the form so Run can
  // return.
  console_.Key(key::kF10).Key(key::kEsc);
  Run(InventoryReport());
  // b12 indents continuation lines under the 12-character labels such as "   STORAGE: " and "
  // COMMENTS: ", so later values line up with the first.
  const std::string b12(12, ' ');
  // Each block ends with a blank separator line, and the stored phone 3125550123 is printed as
  // "(312) 555-0123" after the vendor name.
  std::string expected =
      PageHeaderText(80, "Refrigerant Inventory Report", 1) + Col("REFRIGERANT", 30) + "  " + Col("CHEMICAL NAME", 30) +
      "    CURRENT LEVEL\r\n" + std::string(80, '-') + "\r\n" +
      Lines({Col("R-22", 30) + "  " + Col("Chlorodifluoromethane", 30) + "  " + Col(Num("12.50"), 15),
             "   STORAGE: " + Col("Shelf 3", 40), b12 + std::string(40, ' '), b12 + Col("Cage B", 40), b12,
             "  COMMENTS: " + Col("Check valve", 50), b12 + Col("Reorder in May", 50), b12,
             "    VENDOR: " + Col("ACME Gas", 30) + "  PHONE: (312) 555-0123", ""}) +
      ClosingLines(1);
  EXPECT_EQ(ReadFile("INV.TXT"), expected);
}

// TransactionReportsTest holds the layout that the acquisition and disposal reports share, so both
// tests build their expected text from the same helpers.
class TransactionReportsTest : public ReportTest {
 protected:
  // Header80 is the page-one header for an 80-column transaction report followed by its column
  // headings and a dashed rule.
  std::string Header80(const std::string& title) {
    return PageHeaderText(80, title, 1) + "   DATE     INVOICE #   " + Col(" VENDOR", 24) + " " +
           Col(" REFRIGERANT", 20) + "    AMOUNT \r\n" + std::string(80, '-') + "\r\n";
  }
  // Main builds one transaction line; the caller passes the date already as MM-DD-YYYY, while
  // records store it as YYYYMMDD, e.g. "19930201" is printed as "02-01-1993".
  static std::string Main(const std::string& date, const std::string& invoice, const std::string& vendor,
                          const std::string& type, const std::string& amount) {
    return date + " " + Col(invoice, 12) + " " + Col(vendor, 24) + " " + Col(type, 20) + " " + Num(amount);
  }
};

TEST_F(TransactionReportsTest, JobUsageFiltersAndDateLimits) {
  // Customers differ only in case (Smith, SMITH), technicians are Bob, Ann and bob, and dates span
  // February and March, so every filter and both date limits can be told apart.
  AddRecords(kJobUsage, {
                            {"J1", "19930201", "Bob", "Smith", "", "", "", "", "", "", "R-12", Num("1.00", 8),
                             Num("2.00", 8), Num("-1.00")},
                            {"J2", "19930210", "Ann", "SMITH", "", "", "", "", "", "", "R-22", Num("0.00", 8),
                             Num("4.00", 8), Num("-4.00")},
                            {"J3", "19930215", "bob", "Jones", "", "", "", "", "", "", "R-22", Num("2.00", 8),
                             Num("2.00", 8), Num("0.00")},
                            {"J4", "19930301", "Bob", "Smith", "", "", "", "", "", "", "R-502", Num("5.00", 8),
                             Num("0.00", 8), Num("5.00")},
                        });
  // line builds one 132-column usage line, with the reclaim and expended amounts at width 8 and
  // the balance padded to 12.
  auto line = [](const std::string& date, const std::string& inv, const std::string& type, const std::string& customer,
                 const std::string& tech, const std::string& rec, const std::string& exp, const std::string& net) {
    return date + "  " + Col(inv, 12) + "  " + Col(type, 24) + "  " + Col(customer, 24) + "  " + Col(tech, 20) + "  " +
           Num(rec, 8) + "  " + Num(exp, 8) + "  " + Col(Num(net), 12);
  };
  const std::string j1 = line("02-01-1993", "J1", "R-12", "Smith", "Bob", "1.00", "2.00", "-1.00");
  const std::string j2 = line("02-10-1993", "J2", "R-22", "SMITH", "Ann", "0.00", "4.00", "-4.00");
  const std::string j3 = line("02-15-1993", "J3", "R-22", "Jones", "bob", "2.00", "2.00", "0.00");
  const std::string j4 = line("03-01-1993", "J4", "R-502", "Smith", "Bob", "5.00", "0.00", "5.00");
  // Each case gives the two dates, the first and last type, the customer and the technician, and
  // the lines that must survive those filters.
  struct Case {
    const char *from, *to, *first, *last, *customer, *tech;
    std::vector<std::string> lines;
  };
  // With the last type R-22, J4 drops out because "R-502" compares above "R-22" at its third
  // character ('5' after '2'), while R-12 is below and stays.
  const Case cases[] = {
      {"", "", "", "", "", "", {j1, j2, j3, j4}},
      {"021093", "021593", "", "", "", "", {j2, j3}},  // both limits included
      {"", "", "", "R-22", "", "", {j1, j2, j3}},      // only the last type
      {"", "", "R-22", "R-22", "smith", "", {j2}},     // customer in any case
      {"", "", "", "", "", "BOB", {j1, j3, j4}},       // technician in any case
      {"030293", "", "", "", "", "", {}},              // after every record
  };
  // The 132-column headings are rebuilt here because they differ from the 80-column Header80 used
  // by the other transaction reports.
  const std::string heading = "   DATE   " + std::string("  ") + " INVOICE #  " + "  " + Col(" REFRIGERANT", 24) +
                              "  " + Col(" CUSTOMER", 24) + "  " + Col(" TECHNICIAN", 20) + "  " + " RECLAIM" + "  " +
                              "EXPENDED" + "  " + "    BALANCE \r\n" + std::string(132, '-') + "\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + "|" + c.first + "|" + c.last + "|" + c.customer + "|" + c.tech);
    // A blank date leaves that limit open, as the first case shows by listing all four records.
    TypeDate(c.from);
    TypeDate(c.to);
    // The four text filters each need a Tab because, unlike the one-character options, they don't
    // move on when typed.
    for (const char* text : {c.first, c.last, c.customer, c.tech}) console_.Type(text).Key(key::kTab);
    TypeDestination("USAGE.TXT");
    console_.Key(key::kF10).Key(key::kEsc);
    Run(JobUsageReport());
    // ClosingLines gets the number of printed lines, so the count in the closing text follows the
    // filter; the empty last case still gets header, headings and ClosingLines(0).
    EXPECT_EQ(ReadFile("USAGE.TXT"), PageHeaderText(132, "Job Usage Report", 1) + heading + Lines(c.lines) +
                                         ClosingLines(static_cast<int>(c.lines.size())));
  }
}

TEST_F(TransactionReportsTest, AcquisitionsWithVendorDetailsAndComments) {
  // A1 has a nine-digit ZIP, no second address line and comments on lines one and three; A2 has a
  // second address line, a five-digit ZIP and no comments.
  AddRecords(kAcquisitions, {
                                {"A1", "19930201", "R-22", Num("10.00"), "ACME GAS", "1 Main St", "", "Springfield",
                                 "IL", "627010000", "2175550100", "First delivery", "", "Paid"},
                                {"A2", "19930202", "R-12", Num("5.00"), "Cool Co", "2 Oak Ave", "Suite 4", "Dayton",
                                 "OH", "45402", "9375550111", "", "", ""},
                            });
  // in24 is the width of the date (10), a blank, the invoice (12) and a blank, so vendor details
  // sit under the vendor column; in11 matches the 11-character " COMMENTS: " label.
  const std::string in24(24, ' '), in11(11, ' ');
  const std::string a1 = Main("02-01-1993", "A1", "ACME GAS", "R-22", "10.00");
  const std::string a2 = Main("02-02-1993", "A2", "Cool Co", "R-12", "5.00");
  struct Case {
    const char *type, *vendor, *details, *comments;
    std::vector<std::string> lines;
    int items;
  };
  // "acme gas" matches "ACME GAS" in any case; A1's ZIP comes out as nine plain digits here, while
  // A2's five-digit ZIP is padded to width 9.
  const Case cases[] = {
      {"",
       "acme gas",
       "Y",
       "Y",
       {a1, in24 + Col("1 Main St", 30), in24 + "Springfield, IL 627010000", in24 + "(217) 555-0100", "",
        " COMMENTS: " + Col("First delivery", 50), in11 + std::string(50, ' '), in11 + Col("Paid", 50), ""},
       1},
      {"R-12",
       "",
       "Y",
       "N",
       {a2, in24 + Col("2 Oak Ave", 30), in24 + Col("Suite 4", 30), in24 + "Dayton, OH " + Col("45402", 9),
        in24 + "(937) 555-0111", ""},
       1},
      {"R-2", "", "N", "N", {}, 0},  // the type must match exactly
      {"", "", "N", "N", {a1, a2}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "|" + c.vendor);
    TypeDate("");
    TypeDate("");
    // Type and vendor are text fields and need a Tab, while the details and comments answers are
    // single characters that move on by themselves.
    console_.Type(c.type).Key(key::kTab).Type(c.vendor).Key(key::kTab).Type(c.details).Type(c.comments);
    TypeDestination("AQ.TXT");
    console_.Key(key::kF10).Key(key::kEsc);
    Run(AcquisitionReport());
    EXPECT_EQ(ReadFile("AQ.TXT"), Header80("Acquisition Report") + Lines(c.lines) + ClosingLines(c.items));
  }
}

TEST_F(TransactionReportsTest, DisposalsShareTheDesign) {
  AddRecords(kDisposals, {{"D1", "19930301", "R-22", Num("3.25"), "Recycler"}});
  // The six Tabs walk the same six fields as the acquisition form with their defaults, reaching
  // the destination.
  for (int i = 0; i < 6; ++i) console_.Key(key::kTab);
  TypeDestination("DI.TXT");
  console_.Key(key::kF10).Key(key::kEsc);
  Run(DisposalReport());
  EXPECT_EQ(ReadFile("DI.TXT"), Header80("Disposal Report") +
                                    Lines({Main("03-01-1993", "D1", "Recycler", "R-22", "3.25")}) + ClosingLines(1));
}

TEST_F(TransactionReportsTest, EmptyTablesRefuseTheRun) {
  // Each transaction report is checked on an empty table with its own refusal message.
  for (const EmptyTableCase& e : {EmptyTableCase{JobUsageReport, "No usage records on file", 6},
                                  EmptyTableCase{AcquisitionReport, "No acquisition records on file", 6},
                                  EmptyTableCase{DisposalReport, "No disposal records on file", 6}}) {
    ExpectRefusedOnEmptyTables(e);
  }
}

}  // namespace
}  // namespace kelvo::test
