// `kelvo export`: a table as RFC 4180 CSV in UTF-8, read back by an
// independent parser (Python's csv module) and its header checked against
// an independent dBASE reader (Python's dbf).
#include "cli/cli_fixture.h"
#include "core/error_cell.h"
#include "datastore/record_ops.h"

namespace kelvo::test {
namespace {

// Each test builds its rows through the datastore, then closes every table, so the separate kelvo
// process reads the table files exactly as they sit on disk.
class ExportCommandTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    OpenDataFiles();
    CloseAllTables();
    // Clears the shared error cell, so a later ErrorCode() check reflects only the test's own
    // steps.
    SetError(0);
  }
  // The CSV file parsed by Python's csv module: rows of fields.
  std::vector<std::vector<std::string>> ParseCsv(const std::string& path) {
    // Fields are joined with byte 0x1f and each row ends with 0x1e. Commas, quotes and line breaks
    // inside fields therefore need no escaping on the way back. strict=True makes bad quoting
    // raise an error instead of being read loosely.
    const std::string script =
        "import csv,sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
        "    for row in csv.reader(f, strict=True):\n"
        "        sys.stdout.write('\\x1f'.join(row) + '\\x1e')\n";
    const std::string out = RunCommand("/usr/bin/python3 -c " + ShellQuote(script) + " " + ShellQuote(path));
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    // Splits rows at each 0x1e; text after the last one is dropped, and the script ends every row
    // with one. For example, "a\x1fb\x1e\x1e" gives {"a","b"} and then {""}.
    for (std::size_t end; (end = out.find('\x1e', start)) != std::string::npos; start = end + 1) {
      std::vector<std::string> row;
      std::string_view line(out.data() + start, end - start);
      std::size_t from = 0;
      for (std::size_t sep; (sep = line.find('\x1f', from)) != std::string_view::npos; from = sep + 1)
        row.emplace_back(line.substr(from, sep - from));
      // The piece after the last 0x1f is always added, so "a\x1f" gives {"a",""} and an empty row
      // gives one empty field.
      row.emplace_back(line.substr(from));
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(ExportCommandTest, QuotedFieldsCodePageDatesNumbersAndDeletedRecords) {
  // "Caf\x82" is "Café" in code page 437.
  AddRecords(kAcquisitions, {
                                {"A,1", "20260102", "R-22", Num("12.50"), "Smith \"Cold\" Gas, Inc.", "1 Main St", "",
                                 "Akron", "OH", "44308", "3305550100", "Caf\x82 order", "", ""},
                                {"A2", "20260103", "R-12", Num("1.00"), "Gone"},
                                {"A3", "", "R-22", Num("-3.25"), "Plain"},
                            });
  OpenTable(kAcquisitions);
  SetIndex(kAcquisitions, 1);
  // Makes the A2 record current and deletes it. The export must skip it, leaving three rows: the
  // header, A,1 and A3.
  SeekRecord(kAcquisitions, RecordWithField(kAcquisitions, 1, "A2"));
  DeleteRecord(kAcquisitions, ReadCurrent(kAcquisitions));
  ASSERT_EQ(ErrorCode(), 0);
  CloseAllTables();

  // The output path lies beside the data directory, not in it, and is named after that directory.
  const std::string csv = (data_dir_.parent_path() / (data_dir_.filename().string() + ".csv")).string();
  const CommandResult r = Kelvo("export acquisitions -o " + ShellQuote(csv) + " " + Dir());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // RFC 4180: every record ends with CR LF; quotes only where needed.
  const std::string bytes = ReadFile(csv);
  // The comma in "A,1" forces quotes, the stored 20260102 is written as 2026-01-02, and inner
  // quotes are doubled.
  EXPECT_NE(bytes.find("\"A,1\",2026-01-02,R-22,12.50,\"Smith \"\"Cold\"\" Gas, Inc.\""), std::string::npos) << bytes;
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

  const auto rows = ParseCsv(csv);
  std::filesystem::remove(csv);
  ASSERT_EQ(rows.size(), 3u);
  const std::vector<std::string> header = {"INVOICE", "DATE",  "TYPE", "AMOUNT", "VENDOR",   "ADDRESS1", "ADDRESS2",
                                           "CITY",    "STATE", "ZIP",  "PHONE",  "COMMENT1", "COMMENT2", "COMMENT3"};
  EXPECT_EQ(rows[0], header);
  const std::vector<std::string> first = {
      "A,1",   "2026-01-02", "R-22",  "12.50",      "Smith \"Cold\" Gas, Inc.", "1 Main St", "",
      "Akron", "OH",         "44308", "3305550100", "Caf\xc3\xa9 order",        "",          ""};
  EXPECT_EQ(rows[1], first);
  EXPECT_EQ(rows[2][0], "A3");
  // A3 was added with an empty date field, which exports as an empty value rather than a formatted
  // date.
  EXPECT_EQ(rows[2][1], "");  // a blank date
  EXPECT_EQ(rows[2][3], "-3.25");

  // The header is the table's own field names, as an independent reader sees them.
  const std::string names = RunCommand(
      "/usr/bin/python3 -c " +
      ShellQuote(
          "import dbf,sys\nt=dbf.Table(sys.argv[1]);t.open()\nprint(','.join(n.upper() for n in t.field_names))") +
      " " + ShellQuote((data_dir_ / "KVAQUI.DBF").string()));
  // The dbf library reads the names straight from the table file's header, so the CSV header is
  // compared against a second reader.
  EXPECT_EQ(names,
            "INVOICE,DATE,TYPE,AMOUNT,VENDOR,ADDRESS1,ADDRESS2,CITY,STATE,ZIP,PHONE,COMMENT1,COMMENT2,COMMENT3\n");
}

TEST_F(ExportCommandTest, TablesByNameOrFileAndWhatIsRefused) {
  AddRecords(kRefrigerants, {{"R-22", "Chlorodifluoromethane"}});
  struct Case {
    std::string args;
    int status;
    std::string out, err;
  };
  // Status 2 marks a command line that cannot be understood, and status 1 marks a refusal while
  // running. A table may be given by its name or by its file name.
  const Case cases[] = {
      {"export refrigerants " + Dir(), 0, "TYPE,CHEMNAME", ""},
      {"export kvinvent.dbf " + Dir(), 0, "R-22,Chlorodifluoromethane", ""},
      {"export " + Dir() + " KVINVENT", 2, "", "no table is named"},
      {"export nosuch " + Dir(), 2, "", "no table is named \"nosuch\""},
      {"export", 2, "", "which table?"},
      {"export archived-acquisitions " + Dir(), 1, "", "is not in this data directory"},
      {"export refrigerants -o " + ShellQuote((data_dir_ / "KVINVENT.DBF").string()) + " " + Dir(), 1, "",
       "That name belongs to a data file"},
      {"export --help", 0, "physical-inventories", ""},
  };
  for (const Case& c : cases) {
    const CommandResult r = Kelvo(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    // An empty c.out is found at position 0 in any output, so those cases check only status and
    // standard error.
    EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args << ": " << r.out;
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "") << c.args;
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << ": " << r.err;
    }
  }
}

}  // namespace
}  // namespace kelvo::test
