// Exact output of the vendor, customer, technician and recovery equipment
// listings and of the three label reports: options, ranges (upper-cased or
// exact, reversed, past the data), blank second address lines, names at
// full width, ZIP forms and label counts.
#include "reports/reference_reports.h"

#include "reports/report_fixture.h"

namespace kelvo::test {
namespace {

// ReferenceReportsTest adds one helper shared by all the listings and label reports in this file.
class ReferenceReportsTest : public ReportTest {
 protected:
  // Fills the range fields, the options (each a one-character field that
  // moves on by itself) and a file destination, runs once and leaves.
  std::string RunToFile(ReportDefinition (*report)(), const std::string& first, const std::string& last,
                        const std::vector<std::string>& options) {
    // The two range fields are text fields, so each needs a Tab to move on.
    console_.Type(first).Key(key::kTab).Type(last).Key(key::kTab);
    for (const std::string& option : options) {
      // An empty option keeps the field's default and moves on with Tab; a non-empty one is typed
      // as its single character.
      if (option.empty())
        console_.Key(key::kTab);
      else
        console_.Type(option);
    }
    TypeDestination("OUT.TXT");
    console_.Key(key::kF10).Key(key::kEsc);
    Run(report());
    // The file is read and then removed, so each case in a loop starts without the file the
    // previous case left.
    std::string text = ReadFile("OUT.TXT");
    std::remove("OUT.TXT");
    return text;
  }
};

// b14 indents continuation lines under 14-character labels such as "     ADDRESS: ".
const std::string b14(14, ' ');

// ---- Vendor listing ----------------------------------------------------------

TEST_F(ReferenceReportsTest, VendorListing) {
  // ACME has a nine-digit ZIP, an extension, a second phone, contacts and products; Midwest has a
  // second address line and a five-digit ZIP; Zephyr has neither phones nor extras.
  AddRecords(kVendors, {
                           {"ACME Gas", "1 Main St", "", "Springfield", "IL", "627011234", "2175550100", "12",
                            "2175550101", "", "Ann Lee", "Bob Ray", "R-22", "R-12"},
                           {"Midwest Supply", "2 Oak Ave", "Suite 4", "Dayton", "OH", "45402", "9375550111", "", "", "",
                            "", "", "", ""},
                           {"Zephyr Parts", "3 Elm", "", "Erie", "PA", "16501", "", "", "", "", "", "", "", ""},
                       });
  // A three-entry address includes a padded second line; the last entry, the city line, is used
  // unpadded.
  auto vendor = [](const std::string& name, const std::vector<std::string>& address, const std::string& phones) {
    std::vector<std::string> lines{" VENDOR NAME: " + Col(name, 30)};
    lines.push_back("     ADDRESS: " + Col(address[0], 30));
    if (address.size() == 3) lines.push_back(b14 + Col(address[1], 30));
    lines.push_back(b14 + address.back());
    lines.push_back("");
    lines.push_back(phones);
    return lines;
  };
  // ZIP 627011234 prints as "62701-1234", while 45402 prints as "45402-    " with four blanks
  // after the dash; an empty phone prints as the "(   )    -    " template.
  std::vector<std::string> acme =
      vendor("ACME Gas", {"1 Main St", "Springfield, IL 62701-1234"},
             "    PHONE #1: (217) 555-0100EXT: 12   \r\n    PHONE #2: (217) 555-0101EXT:      \r\n");
  std::vector<std::string> midwest =
      vendor("Midwest Supply", {"2 Oak Ave", "Suite 4", "Dayton, OH 45402-    "},
             "    PHONE #1: (937) 555-0111EXT:      \r\n    PHONE #2: (   )    -    EXT:      \r\n");
  std::vector<std::string> zephyr =
      vendor("Zephyr Parts", {"3 Elm", "Erie, PA 16501-    "},
             "    PHONE #1: (   )    -    EXT:      \r\n    PHONE #2: (   )    -    EXT:      \r\n");
  // acme_extra follows ACME's lines only when both options are Y: contacts, then products, each
  // block ending with a blank line.
  std::string acme_extra = "    CONTACTS: " + Col("Ann Lee", 30) + "\r\n            : " + Col("Bob Ray", 30) +
                           "\r\n\r\n" + "    PRODUCTS: " + Col("R-22", 50) + "\r\n            : " + Col("R-12", 50) +
                           "\r\n\r\n";
  struct Case {
    const char *first, *last, *contacts, *products;
    std::string body;
    int items;
  };
  // "m" starts at "Midwest Supply" and "acme gas" ends at "ACME Gas"; "Z" to "A" and "ZZZ" both
  // list nothing and close with a count of 0.
  const Case cases[] = {
      {"", "", "N", "N", Lines(acme) + Lines(midwest) + Lines(zephyr), 3},
      {"", "acme gas", "Y", "Y", Lines(acme) + acme_extra, 1},
      {"m", "", "N", "N", Lines(midwest) + Lines(zephyr), 2},  // lower-case m lists from capital M
      {"Z", "A", "N", "N", "", 0},                             // reversed range
      {"ZZZ", "", "N", "N", "", 0},                            // past every vendor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + "|" + c.last);
    std::string out = RunToFile(VendorListing, c.first, c.last, {c.contacts, c.products});
    EXPECT_EQ(out, PageHeaderText(80, "Vendor Listing", 1) + c.body + ClosingLines(c.items));
  }
}

// ---- Customer listing ----------------------------------------------------------

TEST_F(ReferenceReportsTest, CustomerListingAtFullNameWidth) {
  // A 30-character name fills its column exactly, so the expected line puts "  CONTRACT #:"
  // straight after it with no padding or cut.
  const std::string full(30, 'W');
  AddRecords(kCustomers, {
                             {full, "9 Pine Rd", "", "Gary", "IN", "46401", "2195550199", "Sue", "", "C-100", "Chiller",
                              "", "Rooftop"},
                         });
  const std::string b10(10, ' ');
  // The contract number shares the name line, and the five-digit ZIP 46401 prints as "46401-    ".
  const std::string main = "CUSTOMER: " + full + "  CONTRACT #: " + Col("C-100", 15) + "\r\n" +
                           " ADDRESS: " + Col("9 Pine Rd", 30) + "\r\n" + b10 + "Gary, IN 46401-    \r\n\r\n" +
                           "   PHONE: (219) 555-0199\r\n\r\n";
  const std::string contact = " CONTACT: " + Col("Sue", 30) + "\r\n\r\n";
  // The empty middle equipment field still prints as 50 blanks after its ":" label, keeping all
  // three lines.
  const std::string equip = "   EQUIP: " + Col("Chiller", 50) + "\r\n        : " + std::string(50, ' ') +
                            "\r\n        : " + Col("Rooftop", 50) + "\r\n\r\n";
  struct Case {
    const char *contact, *equip;
    std::string body;
  };
  // The options add blocks cumulatively: contact alone, then contact and equipment, always after
  // the main block.
  const Case cases[] = {{"N", "N", main}, {"Y", "N", main + contact}, {"Y", "Y", main + contact + equip}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.contact) + c.equip);
    EXPECT_EQ(RunToFile(CustomerListing, "", "", {c.contact, c.equip}),
              PageHeaderText(80, "Customer Listing", 1) + c.body + ClosingLines(1));
  }
}

// ---- Technician listing ----------------------------------------------------------

TEST_F(ReferenceReportsTest, TechnicianListing) {
  // Bob has every field filled; carl is lower case with only the minimum, to test the upper-cased
  // range and blank templates.
  AddRecords(kTechnicians,
             {
                 {"Bob Smith", "EPA", "UNIVERSAL", "123456789", "4 Ash St", "Apt 2", "Joliet", "IL", "604351111",
                  "8155550142", "Night shift", "", "Spanish"},
                 {"carl jones", "ESCO", "TYPE I", "987654321", "5 Oak", "", "Peoria", "IL", "61602", "", "", "", ""},
             });
  const std::string headings =
      " TECHNICIAN                              TYPE     SSN            PHONE\r\n" + std::string(80, '-') + "\r\n";
  // The SSN 123456789 prints as "123-45-6789", and carl's empty phone prints as the blank "(   )
  // -    " template.
  const std::string bob = Col("Bob Smith", 30) + "  " + Col("UNIVERSAL", 10) + "    123-45-6789  (815) 555-0142\r\n";
  const std::string carl = Col("carl jones", 30) + "  " + Col("TYPE I", 10) + "    987-65-4321  (   )    -    \r\n";
  const std::string bob_address =
      Col("4 Ash St", 30) + "\r\n" + Col("Apt 2", 30) + "\r\n" + "Joliet, IL 60435-1111\r\n\r\n";
  const std::string bob_cert = "CERTIFIED BY: " + Col("EPA", 30) + "\r\n\r\n";
  const std::string bob_comments = "    COMMENTS: " + Col("Night shift", 50) +
                                   "\r\n            : " + std::string(50, ' ') +
                                   "\r\n            : " + Col("Spanish", 50) + "\r\n\r\n";
  const std::string carl_address = Col("5 Oak", 30) + "\r\n" + "Peoria, IL 61602-    \r\n\r\n";
  struct Case {
    const char *first, *last, *address, *cert, *comments;
    std::string body;
    int items;
  };
  // "BOB SMITH" ends the range at "Bob Smith" and excludes carl, since "CARL JONES" is above it;
  // "Carl" to "Bob" is reversed and lists nothing.
  const Case cases[] = {
      {"", "", "N", "N", "N", bob + carl, 2},
      {"", "BOB SMITH", "Y", "Y", "Y", bob + bob_address + bob_cert + bob_comments, 1},
      {"CARL", "", "Y", "N", "N", carl + carl_address, 1},  // upper-cased range over a lower-case name
      {"Carl", "Bob", "N", "N", "N", "", 0},                // reversed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + "|" + c.last);
    EXPECT_EQ(RunToFile(TechnicianListing, c.first, c.last, {c.address, c.cert, c.comments}),
              PageHeaderText(80, "Technician Listing", 1) + headings + c.body + ClosingLines(c.items));
  }
}

// ---- Recovery equipment listing -----------------------------------------------

class EquipmentListingTest : public ReferenceReportsTest {
 protected:
  // The equipment listing uses a 132-character heading line and a 132-dash rule.
  static std::string Headings() {
    return "EQUIP ID                       MANUFACTURER                   MODEL NUMBER         SERIAL NUMBER        "
           "PURCHASED   CERTIFIED  LEVEL\r\n" +
           std::string(132, '-') + "\r\n";
  }
  // Every record shares maker, model, serial and dates, so only the id changes; 19930201 and
  // 19940315 print as 02-01-1993 and 03-15-1994.
  static std::string Main(const std::string& id) {
    return Col(id, 30) + " " + Col("Robinair", 30) + " " + Col("RX-5", 20) + " " + Col("S1", 20) +
           " 02-01-1993  03-15-1994 " + Col("A", 5) + "\r\n";
  }
  // Record fills the fields in table order, with the same values for every id, so records differ
  // only by id.
  static std::vector<std::string> Record(const std::string& id) {
    return {id,      "",   "RX-5",  "19930201", "S1",       "Robinair", "1 Shop Rd", "",
            "Akron", "OH", "44301", "",         "19940315", "A",        "EPA Lab"};
  }
};

TEST_F(EquipmentListingTest, OptionsAndExactRange) {
  AddRecords(kRecoveryEquipment, {Record("RE-1"), Record("RE-2"), Record("re-3")});
  const std::string m31(31, ' ');
  const std::string address = m31 + Col("1 Shop Rd", 30) + "\r\n" + m31 + "Akron, OH 44301-    \r\n\r\n";
  const std::string cert = "\r\n   CERTIFIED BY: " + Col("EPA Lab", 30) + "\r\n\r\n";
  struct Case {
    const char *first, *last, *address, *cert;
    std::string body;
    int items;
  };
  // From "RE-2" with an open end, both RE-2 and re-3 print, and with address and certification on,
  // each main line is followed by both blocks.
  const Case cases[] = {
      {"", "", "N", "N", Main("RE-1") + Main("RE-2") + Main("re-3"), 3},
      {"RE-2", "", "Y", "Y", Main("RE-2") + address + cert + Main("re-3") + address + cert, 2},
      // Compared exactly: the lower-case identification sorts with RE-3 but is above "RE-9".
      {"", "RE-9", "N", "N", Main("RE-1") + Main("RE-2"), 2},
      {"RE-9", "RE-1", "N", "N", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + "|" + c.last);
    EXPECT_EQ(RunToFile(EquipmentListing, c.first, c.last, {c.address, c.cert}),
              PageHeaderText(132, "Recovery Equipment Listing", 1) + Headings() + c.body + ClosingLines(c.items));
  }
}

TEST_F(EquipmentListingTest, ARecordStartingAtLine46MovesToTheNextPage) {
  // Page length 66: the page limit is 57 - 7 = 50. Each record with its
  // address takes four lines, so after ten records the counter is 46.
  std::vector<std::vector<std::string>> records;
  for (char c = 'A'; c <= 'K'; ++c) records.push_back(Record(std::string("RE-") + c));
  AddRecords(kRecoveryEquipment, records);
  // Address Y and certification N make each record four lines: main line, two address lines and a
  // blank.
  std::string out = RunToFile(EquipmentListing, "", "", {"Y", "N"});
  // The first form feed ends page one, so everything before it is page one's text.
  std::size_t feed = out.find('\f');
  ASSERT_NE(feed, std::string::npos);
  // RE-K must be absent from page one while RE-J is present, so the break falls exactly between
  // them.
  EXPECT_EQ(out.substr(0, feed).find(Main("RE-K")), std::string::npos);
  EXPECT_NE(out.substr(0, feed).find(Main("RE-J")), std::string::npos);
  // rfind at position 0 tests that page two begins with the page-2 header, the headings and RE-K's
  // line.
  EXPECT_EQ(out.substr(feed + 1, std::string::npos)
                .rfind(PageHeaderText(132, "Recovery Equipment Listing", 2) + Headings() + Main("RE-K"), 0),
            0u);
}

// ---- Labels ------------------------------------------------------------------

std::string InventoryLabel(const std::string& type, const std::string& chem, const std::string& cls,
                           const std::string& group) {
  // Each inventory label is nine lines: owner kCompany, type, chemical name, and class with group,
  // separated by blank lines.
  return Lines({"", "OWNER: " + Col(kCompany, 40), "", "TYPE: " + Col(type, 30), "", "CHEM NAME: " + Col(chem, 40), "",
                "CLASS: " + Col(cls, 10) + "   GROUP: " + Col(group, 10), ""});
}

TEST_F(ReferenceReportsTest, InventoryLabelsPerRefrigerant) {
  // Refrigerant records give only type, chemical name, class and group, which is all the label
  // uses.
  AddRecords(kRefrigerants,
             {{"R-12", "Dichlorodifluoromethane", "CFC", "A1"}, {"R-22", "Chlorodifluoromethane", "HCFC", "A1"}});
  const std::string r12 = InventoryLabel("R-12", "Dichlorodifluoromethane", "CFC", "A1");
  const std::string r22 = InventoryLabel("R-22", "Chlorodifluoromethane", "HCFC", "A1");
  struct Case {
    const char *first, *last, *count;
    std::string labels;
  };
  // "R-3" is past every type because it compares above "R-22" at its third character.
  const Case cases[] = {
      {"", "", "", r12 + r22},             // blank count: one each
      {"R-22", "", "3", r22 + r22 + r22},  // three identical labels
      {"", "R-12", "1", r12},
      {"R-3", "", "", ""},       // past every type
      {"R-22", "R-12", "", ""},  // reversed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + "|" + c.last + "|" + c.count);
    // The count field holds "1 " by default: clear it first.
    console_.Type(c.first).Key(key::kTab).Type(c.last).Key(key::kTab).Key(key::kDel).Key(key::kDel);
    console_.Type(c.count);
    // A two-character count fills the field and moves on by itself; a blank or one-character count
    // such as "3" needs a Tab.
    if (std::string(c.count).size() < 2) console_.Key(key::kTab);
    TypeDestination("OUT.TXT");
    console_.Key(key::kF10).Key(key::kEsc);
    Run(InventoryLabels());
    // Label output has no page header and ends with "\r\n\f" after the last label, even when no
    // label is printed.
    EXPECT_EQ(ReadFile("OUT.TXT"), c.labels + "\r\n\f");
    std::remove("OUT.TXT");
  }
}

// Two runs in one session: blank range and count each time, file destination, F10, showing that a
// blank first type restarts at R-12 rather than where the last run stopped.
TEST_F(ReferenceReportsTest, BlankFirstTypeStartsAtTheFirstOnEveryRun) {
  AddRecords(kRefrigerants, {{"R-12", "A", "B", "C"}, {"R-22", "D", "E", "F"}});
  for (const char* file : {"ONE.TXT", "TWO.TXT"}) {
    for (int i = 0; i < 3; ++i) console_.Key(key::kTab);
    TypeDestination(file);
    console_.Key(key::kF10);
  }
  // A single Esc after both runs leaves the form.
  console_.Key(key::kEsc);
  Run(InventoryLabels());
  // Both files must match exactly, so the second run repeats the first instead of continuing.
  const std::string both = InventoryLabel("R-12", "A", "B", "C") + InventoryLabel("R-22", "D", "E", "F") + "\r\n\f";
  EXPECT_EQ(ReadFile("ONE.TXT"), both);
  EXPECT_EQ(ReadFile("TWO.TXT"), both);
}

TEST_F(ReferenceReportsTest, ZeroLabelsIsRefusedByTheForm) {
  // Two Tabs reach the count, two Dels clear its default, and "0" with Tab is rejected by the form
  // before any run starts.
  console_.Key(key::kTab).Key(key::kTab).Key(key::kDel).Key(key::kDel).Type("0").Key(key::kTab);
  // The space dismisses the message, and Esc leaves the form.
  console_.Then([&] { EXPECT_TRUE(Shown("Invalid entry - please try again!")); }).Key(' ').Key(key::kEsc);
  Run(InventoryLabels());
}

TEST_F(ReferenceReportsTest, AddressLabels) {
  // The same two parties go into both vendors and customers so the vendor and customer label
  // reports can share one expected layout.
  const std::vector<std::vector<std::string>> parties = {
      {"ACME Gas", "1 Main St", "", "Springfield", "IL", "627011234"},
      {"Midwest Supply", "2 Oak Ave", "Suite 4", "Dayton", "OH", "45402"},
  };
  AddRecords(kVendors, parties);
  AddRecords(kCustomers, parties);
  const std::string b20(20, ' ');
  // ACME has no second line, so its address is four lines and Midwest's five; the city line is
  // unpadded and the ZIP sits alone after 20 blanks.
  auto address = [&](bool second) {
    return second ? std::vector<std::string>{Col("Midwest Supply", 30), Col("2 Oak Ave", 30), Col("Suite 4", 30),
                                             "Dayton, OH", b20 + Col("45402", 9)}
                  : std::vector<std::string>{Col("ACME Gas", 30), Col("1 Main St", 30), "Springfield, IL",
                                             b20 + "62701-1234"};
  };
  // Labels are always nine lines: vendor 3 + 4 + 1 + 1 and 3 + 5 + 1, customer 2 + 4 + 2 + 1 and 2
  // + 5 + 2; ACME gets one extra bottom line for its shorter address.
  auto label = [&](int top, int bottom, bool second) {
    std::vector<std::string> lines(static_cast<std::size_t>(top));
    for (const std::string& l : address(second)) lines.push_back(l);
    lines.resize(lines.size() + static_cast<std::size_t>(bottom + (second ? 0 : 1)));
    EXPECT_EQ(lines.size(), 9u);
    return Lines(lines);
  };
  struct Case {
    ReportDefinition (*report)();
    int top, bottom;
    const char *first, *last, *count;
    std::vector<bool> which;
  };
  // "mid" starts at Midwest and count 2 prints its label twice; "ACME GAS" as last keeps only
  // ACME; "zz" is past both, so only "\r\n\f" remains.
  const Case cases[] = {
      {VendorShippingLabels, 3, 1, "", "", "", {false, true}},
      {VendorShippingLabels, 3, 1, "mid", "", "2", {true, true}},
      {CustomerMailingLabels, 2, 2, "", "ACME GAS", "", {false}},
      {CustomerMailingLabels, 2, 2, "zz", "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + "|" + c.last + "|" + c.count);
    console_.Type(c.first).Key(key::kTab).Type(c.last).Key(key::kTab).Key(key::kDel).Key(key::kDel);
    // Tab always follows the count here, since "" and "2" are both shorter than the two-character
    // field.
    console_.Type(c.count).Key(key::kTab);
    TypeDestination("OUT.TXT");
    console_.Key(key::kF10).Key(key::kEsc);
    Run(c.report());
    std::string expected;
    for (bool second : c.which) expected += label(c.top, c.bottom, second);
    EXPECT_EQ(ReadFile("OUT.TXT"), expected + "\r\n\f");
    std::remove("OUT.TXT");
  }
}

TEST_F(ReferenceReportsTest, PrintedLabelsSendTheirPrintStrings) {
  AddRecords(kRefrigerants, {{"R-12", "A", "B", "C"}});
  AddRecords(kVendors, {{"ACME Gas", "1 Main St", "", "Springfield", "IL", "62701"}});
  struct Case {
    ReportDefinition (*report)();
    int printer_width;
    std::string before;
  };
  const Case cases[] = {{InventoryLabels, 80, "<CONDEN>"},
                        {InventoryLabels, 132, ""},  // a 132-column printer needs no condensed print
                        {VendorShippingLabels, 80, "<NORMAL>"},
                        {VendorShippingLabels, 132, "<NORMAL>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer_width);
    // Port and width are set before each run, and PrinterFile(1) is named after them so the output
    // is read from the port's file.
    CurrentReportSettings().printer_port = '1';
    CurrentReportSettings().printer_width = c.printer_width;
    std::string printer = PrinterFile(1);  // stands in for the printer device
    console_.Key(key::kF10).Key(key::kEsc);
    Run(c.report());
    std::string out = ReadFile(printer);
    EXPECT_EQ(out.substr(0, c.before.size()), c.before);
    // Every printed label run ends with "\r\n\f<NORMAL>": three control characters plus the eight
    // of "<NORMAL>", hence the 11.
    EXPECT_EQ(out.substr(out.size() - 11), "\r\n\f<NORMAL>");
    // Printed labels carry no page header, so no "Page" text appears.
    EXPECT_EQ(out.find("Page"), std::string::npos);
  }
}

// ---- Empty tables ----------------------------------------------------------------

TEST_F(ReferenceReportsTest, EmptyTablesRefuseTheRun) {
  // Each reference report with an empty table is checked for its own refusal message.
  for (const EmptyTableCase& e : {EmptyTableCase{VendorListing, "No vendors on file", 4},
                                  EmptyTableCase{CustomerListing, "No customers on file", 4},
                                  EmptyTableCase{TechnicianListing, "No technicians on file", 5},
                                  EmptyTableCase{VendorShippingLabels, "No vendors on file", 3},
                                  EmptyTableCase{CustomerMailingLabels, "No customers on file", 3}}) {
    ExpectRefusedOnEmptyTables(e);
  }
}

}  // namespace
}  // namespace kelvo::test
