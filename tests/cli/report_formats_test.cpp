// The CSV and PDF forms of the reports, over a sample shop: the CSV parsed
// by an independent reader (the system Python's csv module) gives back the
// numbers and dates of the text report line by line; the PDF opens in
// pdftotext (poppler) with the report's lines, on as many pages, its font
// embedded.
#include <cmath>
#include <set>
#include <sstream>

#include "cli/cli_fixture.h"
#include "core/cp437.h"
#include "core/error_cell.h"
#include "data_screens/report/report_settings.h"
#include "sample/sample_shop.h"

namespace kelvo::test {
namespace {

class ReportFormatsTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    sample::ShopSize size;
    ASSERT_TRUE(sample::PresetSize("small", size));
    const sample::Outcome outcome = sample::GenerateShop(size, 11);
    ASSERT_TRUE(outcome.complete) << outcome.message;
  }
  std::string Scratch(const std::string& suffix) {
    return (data_dir_.parent_path() / (data_dir_.filename().string() + suffix)).string();
  }
  std::string Report(const std::string& args) {
    const CommandResult r = Kelvo("report " + args + " " + Dir());
    EXPECT_EQ(r.status, 0) << args << ": " << r.err;
    EXPECT_EQ(r.err, "") << args;
    return r.out;
  }
  // Rows of fields, as Python's csv module reads the text.
  std::vector<std::vector<std::string>> ParseCsv(const std::string& csv) {
    const std::string path = Scratch(".csv");
    std::ofstream(path, std::ios::binary) << csv;
    const std::string script =
        "import csv,sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
        "    for row in csv.reader(f, strict=True):\n"
        "        sys.stdout.write('\\x1f'.join(row) + '\\x1e')\n";
    const std::string out = RunCommand("/usr/bin/python3 -c " + ShellQuote(script) + " " + ShellQuote(path));
    std::filesystem::remove(path);
    std::vector<std::vector<std::string>> rows;
    std::istringstream records(out);
    std::string record;
    while (std::getline(records, record, '\x1e')) {
      std::vector<std::string> row;
      std::istringstream fields(record);
      std::string field;
      while (std::getline(fields, field, '\x1f')) row.push_back(field);
      if (!record.empty() && record.back() == '\x1f') row.emplace_back();
      rows.push_back(row);
    }
    return rows;
  }
};

// The lines of a text report that begin with a date (the detail lines).
std::vector<std::string> DetailLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() >= 10 && line[2] == '-' && line[5] == '-' && std::isdigit(static_cast<unsigned char>(line[0])))
      lines.push_back(line);
  }
  return lines;
}

double Number(std::string_view text) {
  std::string digits;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') digits.push_back(c);
  return digits.empty() ? 0 : std::stod(digits);
}

TEST_F(ReportFormatsTest, CsvGivesBackTheNumbersAndDatesOfTheText) {
  struct Column {
    std::string name;
    std::size_t offset, width;  // in the text line
  };
  struct Case {
    std::string args;
    std::vector<Column> numbers;
  };
  // Offsets from the reports' line layouts.
  const Case cases[] = {
      {"audit-trail --type R-22", {{"loss", 69, 12}, {"gain", 83, 12}, {"balance", 97, 12}}},
      {"audit-trail --type R-410A --from 2025-06-01", {{"loss", 69, 12}, {"gain", 83, 12}, {"balance", 97, 12}}},
      {"job-usage", {{"reclaimed", 100, 8}, {"expended", 110, 8}, {"net", 120, 12}}},
      {"acquisitions", {{"amount", 70, 10}}},
      {"disposals --vendor-details", {{"amount", 70, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::vector<std::string> lines = DetailLines(Report(c.args));
    const auto rows = ParseCsv(Report(c.args + " --format csv"));
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ(rows.size(), lines.size() + 1);  // the header row, then one row per detail line
    const std::vector<std::string>& header = rows[0];
    EXPECT_EQ(header[0], "row");
    auto index = [&header](const std::string& name) {
      return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    ASSERT_LT(index("date"), header.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::vector<std::string>& row = rows[i + 1];
      ASSERT_EQ(row.size(), header.size()) << i;
      EXPECT_EQ(row[0], "detail");
      const std::string& text_date = lines[i].substr(0, 10);
      EXPECT_EQ(row[index("date")],
                text_date.substr(6, 4) + "-" + text_date.substr(0, 2) + "-" + text_date.substr(3, 2));
      for (const Column& n : c.numbers) {
        const std::string printed = lines[i].substr(n.offset, n.width);
        const std::string& value = row[index(n.name)];
        // No padding, no thousands commas, "." as decimal point; a blank
        // column is an empty value.
        EXPECT_EQ(value.find_first_of(", "), std::string::npos) << value;
        if (IsBlank(printed)) {
          EXPECT_EQ(value, "") << n.name << " of " << lines[i];
        } else {
          ASSERT_FALSE(value.empty()) << n.name << " of " << lines[i];
          EXPECT_DOUBLE_EQ(std::stod(value), Number(printed)) << n.name << " of " << lines[i];
        }
      }
    }
  }
}

TEST_F(ReportFormatsTest, CsvOfListingsAndLabels) {
  // One row per record (listings) or per label printed, quoted where needed.
  const auto vendors = ParseCsv(Report("vendors --format csv"));
  const std::string vendor_text = Report("vendors");
  ASSERT_GT(vendors.size(), 1u);
  EXPECT_EQ(vendors[0][1], "name");
  for (std::size_t i = 1; i < vendors.size(); ++i)
    EXPECT_NE(vendor_text.find(" VENDOR NAME: " + vendors[i][1]), std::string::npos) << vendors[i][1];
  EXPECT_NE(vendor_text.find(" " + std::to_string(vendors.size() - 1) + " items reported"), std::string::npos);
  const auto labels = ParseCsv(Report("inventory-labels --count 3 --format csv"));
  const auto types = ParseCsv(Report("inventory --format csv"));
  EXPECT_EQ(labels.size() - 1, 3 * (types.size() - 1));
  const auto inventory = ParseCsv(Report("inventory --format csv"));
  const std::string inventory_text = Report("inventory");
  for (std::size_t i = 1; i < inventory.size(); ++i) {
    const std::string line = Col(inventory[i][1], 30);
    const std::size_t at = inventory_text.find(line);
    ASSERT_NE(at, std::string::npos) << inventory[i][1];
    EXPECT_DOUBLE_EQ(Number(inventory_text.substr(at + 64, 15)), std::stod(inventory[i][3]));
  }
}

TEST_F(ReportFormatsTest, PdfOpensInPdftotextWithTheReportsLines) {
  for (const std::string& args : std::vector<std::string>{"job-usage", "vendors --contacts", "customer-labels"}) {
    SCOPED_TRACE(args);
    const std::string text = Report(args);
    const std::string pdf = Scratch(".pdf");
    const CommandResult r = Kelvo("report " + args + " --format pdf -o " + ShellQuote(pdf) + " " + Dir());
    ASSERT_EQ(r.status, 0) << r.err;
    int status = -1;
    const std::string shown = RunCommand("pdftotext -layout " + ShellQuote(pdf) + " - 2>&1", &status);
    ASSERT_EQ(status, 0) << shown;
    const std::string fonts = RunCommand("pdffonts " + ShellQuote(pdf));
    EXPECT_NE(fonts.find("DejaVuSansMono"), std::string::npos) << fonts;
    EXPECT_EQ(fonts.find(" no "), std::string::npos) << "a font not embedded:\n" << fonts;
    std::filesystem::remove(pdf);
    // Every line of the text, its blanks runs made one, is a line of the PDF's text.
    auto words = [](const std::string& line) {
      std::istringstream in(line);
      std::string word, joined;
      while (in >> word) joined += (joined.empty() ? "" : " ") + word;
      return joined;
    };
    std::set<std::string> pdf_lines;
    std::istringstream pdf_in(shown);
    for (std::string line; std::getline(pdf_in, line);) pdf_lines.insert(words(line));
    std::istringstream text_in(Cp437ToUtf8(text));
    int checked = 0;
    for (std::string line; std::getline(text_in, line);) {
      const std::string w = words(line);
      if (w.empty() || w == "\f") continue;
      EXPECT_TRUE(pdf_lines.count(w)) << "missing: " << w;
      ++checked;
    }
    EXPECT_GT(checked, 10);
    // As many pages as the text's form feeds make (labels: sheets of 66 lines).
    if (args == "job-usage") {
      const auto pages = std::count(text.begin(), text.end(), '\f');
      EXPECT_EQ(std::count(shown.begin(), shown.end(), '\f'), pages);
    }
  }
}

}  // namespace
}  // namespace kelvo::test
