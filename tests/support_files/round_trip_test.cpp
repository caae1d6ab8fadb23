// Compiling the readable sources and reading the built files with the
// program's own readers gives back what the sources say; a dump of a built
// file compiles again into the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/calendar.h"
#include "formdata/form_library.h"
#include "screen/input.h"
#include "screen/screen_library.h"
#include "screen/video.h"
#include "shell/ui/help_file.h"
#include "support/dbase_reference.h"
#include "support/headless_fixture.h"
#include "support_files/support_fixtures.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// The sample sources sit under the test data directory fixed at build time. Both SetUp and the
// tool test build from this same directory.
fs::path SampleDir() { return fs::path(KELVO_TEST_DATA_DIR) / "support" / "sample"; }

class RoundTripTest : public test::HeadlessTest {
 protected:
  // Each test starts with the sample sources compiled in process into the three files under the
  // name KELVO in the working directory. The readers under test then find them there. The form
  // location cache is cleared first, so nothing it holds from an earlier test's files is used
  // against these.
  void SetUp() override {
    HeadlessTest::SetUp();
    ClearFormLocationCache();
    assets_ = assets::ReadAssetsDirectory(SampleDir().string());
    test::WriteBytes("KELVO.QSL", assets::BuildScreenLibrary(assets_.screens));
    test::WriteBytes("KELVO.QFL", assets::BuildFormLibrary(assets_.forms));
    test::WriteBytes("KELVO.HLP", assets::BuildHelpFile(assets_.help));
  }
  // The cache is cleared again so the next test starts without entries made against this test's
  // KELVO.QFL.
  void TearDown() override {
    ClearFormLocationCache();
    HeadlessTest::TearDown();
  }
  assets::Assets assets_;
};

TEST_F(RoundTripTest, ScreensPaintWhatTheSourceDraws) {
  ASSERT_EQ(assets_.screens.size(), 2u);
  for (const assets::Picture& p : assets_.screens) {
    ClearBox(1, 1, 25, 80, 0);
    // The word goes in as -2, which in the screen library tests keeps the shadow from being
    // painted. ShowScreen replaces it with the picture's stored display word.
    int word = -2;
    ASSERT_EQ(ShowScreen("KELVO", p.name, 0, word), 0) << p.name;
    EXPECT_EQ(word, p.display_word);
    for (int r = p.top; r <= p.bottom; ++r) {
      for (int c = p.left; c <= p.right; ++c) {
        // Picture cells are stored row by row inside the rectangle, Width() to a row. For a width
        // of 56, the cell one row below and two columns right of the top-left corner is 1 * 56 + 2
        // = 58.
        const std::size_t i = static_cast<std::size_t>(r - p.top) * p.Width() + (c - p.left);
        ASSERT_EQ(CellAt(r, c), MakeCell(p.chars[i], p.attrs[i])) << p.name << " " << r << "," << c;
      }
    }
  }
  // Spot checks against the source text.
  int word = 0;
  // The loop above checks the built file against the parser's own Picture, so a parser fault
  // shared by the build and the Picture would still pass there. These values are written out from
  // the source text itself.
  ShowScreen("KELVO", "SAMPLE", 0, word);
  EXPECT_EQ(Text(5, 1, 8), std::string("\xB3  Name:"));
  EXPECT_EQ(CellAt(2, 1), MakeCell(213, 0x17));
  EXPECT_EQ(CellAt(1, 1), MakeCell(' ', 0x1F));
  EXPECT_EQ(CellAt(24, 3), MakeCell(' ', 0x8F));
  EXPECT_EQ(CellAt(25, 5), MakeCell(223, 0x10));
  ShowScreen("KELVO", "BOX", 0, word);
  // BOX's source stores display word 1, and ShowScreen hands it back through word.
  EXPECT_EQ(word, 1);
  EXPECT_EQ(Text(11, 22, 4), std::string("\xB0\xB1\xB2\xDB"));
  EXPECT_EQ(CellAttr(CellAt(11, 22)), 0x1E);
  EXPECT_EQ(CellAttr(CellAt(11, 26)), 0x70);
}

TEST_F(RoundTripTest, FormsLoadWhatTheSourceDeclares) {
  for (const assets::FormSource& f : assets_.forms) {
    FieldTable fields;
    FieldTextTable texts;
    ASSERT_EQ(FormFieldCount("KELVO", f.name), static_cast<int>(f.fields.size()));
    ASSERT_EQ(LoadFormFields("KELVO", f.name, 0, fields, texts), 0);
    int position = 1;
    for (std::size_t i = 0; i < f.fields.size(); ++i) {
      FieldDescriptor expected = f.fields[i].descriptor;
      // The source gives no position. The reader numbers fields by running offset, each starting
      // where the previous one ends. Lengths 30 then 10 give positions 1 and 31, and position
      // finishes at 41.
      expected.position = static_cast<std::int16_t>(position);
      position += expected.length;
      // The loaded entries start at 1, so entry i + 1 holds source field i.
      EXPECT_EQ(std::memcmp(&fields[i + 1], &expected, sizeof expected), 0) << f.name << " field " << i + 1;
      EXPECT_EQ(texts[i + 1][kHelpLine], f.fields[i].help);
      // Only whether a formula is present is compared here, not its text.
      EXPECT_EQ(texts[i + 1][kFormula].empty(), f.fields[i].formula.empty());
    }
    // After the loop, position - 1 is the sum of all field lengths (40 in the example above),
    // which the reader keeps in the row of entry 0.
    EXPECT_EQ(fields[0].row, position - 1);
  }
  // Spot checks against the source text.
  FieldTable fields;
  FieldTextTable texts;
  LoadFormFields("KELVO", "SAMPLE", 0, fields, texts);
  EXPECT_EQ(fields[1].type_code, 23);
  EXPECT_EQ(fields[1].length, 30);
  EXPECT_EQ(fields[2].minimum, kFirstDay);
  EXPECT_EQ(fields[5].type_code, 11);
  EXPECT_EQ(fields[5].extra_code, 4);
  EXPECT_EQ(fields[5].length, 4);
  EXPECT_EQ(fields[6].currency_text[0], '\x9C');  // pound sign
  EXPECT_EQ(fields[6].maximum, 1e6);
  EXPECT_EQ(fields[8].length, 10);
  EXPECT_EQ(fields[9].extra_code, key::kF10);
  EXPECT_EQ(fields[9].ColumnName(), "");
  EXPECT_EQ(texts[2][kHelpLine], "Date of the job, MM-DD-YYYY");
}

TEST_F(RoundTripTest, HelpPagesHoldWhatTheSourceWrites) {
  // This opens the KELVO.HLP that SetUp built.
  HelpFile file("KELVO.HLP");
  ASSERT_EQ(file.Status(), HelpStatus::kOk);
  ASSERT_EQ(file.PageCount(), 4);  // page 3 generated
  // Pages are read by their own numbers, so the page that the sources do not number is not visited
  // here.
  for (const assets::HelpPage& p : assets_.help) {
    HelpPageData data;
    ASSERT_EQ(file.ReadPage(p.number, data), HelpStatus::kOk);
    EXPECT_EQ(data.width, p.width);
    EXPECT_EQ(data.height, p.height);
    EXPECT_EQ(data.text, p.text);
    ASSERT_EQ(data.links.size(), p.links.size());
    for (std::size_t i = 0; i < p.links.size(); ++i) {
      EXPECT_EQ(data.links[i].row, p.links[i].row);
      EXPECT_EQ(data.links[i].first, p.links[i].first);
      EXPECT_EQ(data.links[i].last, p.links[i].last);
      EXPECT_EQ(data.links[i].target, p.links[i].target);
    }
  }
  int attr = 7;
  // This decodes page 1's text into a 50 by 6 grid, starting from attribute 7. Cell (r, c) is at r
  // * 50 + c, so row 2 begins at index 100.
  std::vector<assets::HelpCell> cells = assets::DecodeHelpText(assets_.help[0].text, 50, 6, attr);
  const auto row_text = [&](int r) {
    std::string s;
    for (int c = 0; c < 50; ++c) s.push_back(static_cast<char>(cells[r * 50 + c].ch));
    return s;
  };
  EXPECT_EQ(row_text(2).substr(0, 25), "main menu or this page ag");
  EXPECT_EQ(row_text(3).substr(0, 34), "Braces {like these} and [[brackets");
  EXPECT_EQ(cells[0].attr, 0x1E);
  EXPECT_EQ(cells[2 * 50].attr, 0x30);
  // Only the start and end columns of these two links are compared with what the parser produced.
  const assets::HelpLink menu{2, 0, 8, 2}, self{2, 18, 21, 1};
  EXPECT_EQ(assets_.help[0].links[0].first, menu.first);
  EXPECT_EQ(assets_.help[0].links[0].last, menu.last);
  EXPECT_EQ(assets_.help[0].links[1].first, self.first);
  EXPECT_EQ(assets_.help[0].links[1].last, self.last);
}

// Dumping a built file and compiling the dump gives the same bytes.
void ExpectDumpRebuildsSameBytes(const assets::Assets& built) {
  // Each kind of file goes through build, read back, dump to source text, parse and build again.
  // The second build must equal the first byte for byte, so any detail the dump drops or the
  // parser reads differently shows here.
  std::vector<assets::Picture> screens;
  for (const auto& p : assets::ReadScreenLibrary(assets::BuildScreenLibrary(built.screens))) {
    screens.push_back(assets::ParseScreenSource(assets::DumpScreen(p), "dump"));
  }
  EXPECT_EQ(assets::BuildScreenLibrary(screens), assets::BuildScreenLibrary(built.screens));
  std::vector<assets::FormSource> forms;
  for (const auto& f : assets::ReadFormLibrary(assets::BuildFormLibrary(built.forms))) {
    forms.push_back(assets::ParseFormSource(assets::DumpForm(f), "dump"));
  }
  EXPECT_EQ(assets::BuildFormLibrary(forms), assets::BuildFormLibrary(built.forms));
  std::vector<assets::HelpPage> pages;
  // Help pages are dumped in file order with the attribute carried across pages. Each dump starts
  // from the attribute the previous page ended with, beginning at 7. Dumping a page out of order
  // would start it from the wrong attribute.
  int attr = 7;
  for (const auto& p : assets::ReadHelpFile(assets::BuildHelpFile(built.help))) {
    pages.push_back(assets::ParseHelpSource(assets::DumpHelpPage(p, attr), "dump"));
    attr = assets::HelpPageEndAttr(p, attr);
  }
  EXPECT_EQ(assets::BuildHelpFile(pages), assets::BuildHelpFile(built.help));
}

// The same check runs on the program's own support files in the last test.
TEST_F(RoundTripTest, DumpCompilesBackToTheSameBytes) { ExpectDumpRebuildsSameBytes(assets_); }

TEST_F(RoundTripTest, TheToolBuildsAndDumps) {
  const std::string tool = KELVO_ASSETS_TOOL;
  // The tool's exit status; a run that does not end fails the test.
  auto run = [](const std::string& command) {
    int status = -1;
    test::RunCommand(command, &status);
    return status;
  };
  // The tool builds the sample, dumps each of the three files into one directory, then builds that
  // directory again. Both builds must equal the files SetUp wrote with the library routines, so
  // the command-line path and the in-process path agree.
  ASSERT_EQ(run(tool + " build " + SampleDir().string() + " built >/dev/null"), 0);
  ASSERT_EQ(run(tool + " dump built/KELVO.QSL dumped"), 0);
  ASSERT_EQ(run(tool + " dump built/KELVO.QFL dumped"), 0);
  ASSERT_EQ(run(tool + " dump built/KELVO.HLP dumped"), 0);
  ASSERT_EQ(run(tool + " build dumped rebuilt >/dev/null"), 0);
  for (const char* name : {"KELVO.QSL", "KELVO.QFL", "KELVO.HLP"}) {
    EXPECT_EQ(test::ReadBytes(fs::path("built") / name), test::ReadBytes(name)) << name;
    EXPECT_EQ(test::ReadBytes(fs::path("rebuilt") / name), test::ReadBytes(name)) << name;
  }
  // The form dump writes one source per form under forms/.
  EXPECT_TRUE(fs::exists("dumped/forms/SAMPLE.frm"));
  // A source error names the file and line and builds nothing.
  fs::create_directories("broken/forms");
  // The only fault in this source is the unknown type. The build must fail and leave no KELVO.QFL
  // in out.
  test::WriteBytes("broken/forms/X.frm", "form X\nfield A\n  row 1\n  cols 1 2\n  type nosuch\nend\n");
  EXPECT_NE(run(tool + " build broken out 2>/dev/null"), 0);
  EXPECT_FALSE(fs::exists("out/KELVO.QFL"));
}

TEST_F(RoundTripTest, TheProgramsSupportFilesAreConsistent) {
  // These are the program's own built support files, not the sample.
  const fs::path dir = test::SupportBuildDir();
  ASSERT_TRUE(fs::exists(dir / "KELVO.QFL")) << "support files not built";
  const std::string qsl = test::ReadBytes(dir / "KELVO.QSL");
  const std::string qfl = test::ReadBytes(dir / "KELVO.QFL");
  const std::string hlp = test::ReadBytes(dir / "KELVO.HLP");
  assets::Assets built;
  built.screens = assets::ReadScreenLibrary(qsl);
  built.help = assets::ReadHelpFile(hlp);
  // Forms are read only when the file has at least 12 bytes. A shorter file leaves built.forms
  // empty, so the name check and the form round trip below have no forms to check.
  if (qfl.size() >= 12) built.forms = assets::ReadFormLibrary(qfl);
  // Every form has its picture of the same name, but for the forms that
  // only define a table's columns and are never shown: the full-charge
  // revisions, written with the appliance's save.
  const std::vector<std::string> never_shown = {"CHGREV"};
  for (const auto& f : built.forms) {
    // A form passes if it is on the never_shown list or any screen has the same name.
    bool found = std::find(never_shown.begin(), never_shown.end(), f.name) != never_shown.end();
    for (const auto& p : built.screens) found = found || p.name == f.name;
    EXPECT_TRUE(found) << "form " << f.name << " has no screen";
  }
  ExpectDumpRebuildsSameBytes(built);
}

TEST(SourceErrorsTest, NameTheLineAndTheFault) {
  struct Case {
    int kind;
    const char* source;
    const char* message;
  };  // 0 screen, 1 form, 2 help
  const Case cases[] = {
      {0, "screen TOOLONGNAME\ntext\n", "1 to 8 characters"},
      {0, "screen A\nrect 1 1 1 3\ntext\nabcd\n", "fixture:4: line has 4 characters"},
      {0, "screen A\nrect 1 1 1 3\ntext\n\xE2\x82\xAC\n", "U+20AC has no code page 437 form"},
      {0, "screen A\nrect 1 1 2 3\ntext\nabc\n", "text needs 2 lines"},
      {0, "screen A\nrect 1 1 1 3\ntext\nabc\nattrs\nZ\n", "colour key \"Z\" is not defined"},
      {0, "screen A\ncolor Q = pink on blue\n", "not an attribute"},
      {1, "form F\nfield A\n  row 1\n  cols 1 5\nend\n", "field has no \"type\""},
      {1, "form F\nfield A\n  row 1\n  cols 5 1\n  type text\nend\n", "start column is after"},
      {1, "form F\nfield A\n  row 1\n  cols 1 5\n  type date\n  min 02-30-1990\nend\n", "not a valid date"},
      {1, "form F\nfield A\n  row 1\n  cols 1 5\n  type calc\nend\n", "needs \"extra <type>\""},
      {1, "form F\nfield A\n  row 1\n  row 2\n", "given twice"},
      {1, "form F\nfield A\n  row 1\n", "without \"end\""},
      {2, "page 1\nsize 5 1\ntext\n[[toolong|1]]\n", "wider than the page"},
      {2, "page 1\nsize 10 1\ntext\n[[a|x]]\n", "a link ends with |page]]"},
      {2, "page 1\nsize 10 1\ntext\n{Q}a\n", "{X} needs one defined colour key"},
      {2, "page 1\nsize 10 30\n", "at most 25 rows"},
  };
  // Each source must throw AssetError with a message containing the given fragment. The parsers
  // get the name "fixture", which is why one expected message reads fixture:4: for file and line.
  for (const Case& c : cases) {
    try {
      if (c.kind == 0) assets::ParseScreenSource(c.source, "fixture");
      if (c.kind == 1) assets::ParseFormSource(c.source, "fixture");
      if (c.kind == 2) assets::ParseHelpSource(c.source, "fixture");
      // Reached only when the parser returned without throwing.
      ADD_FAILURE() << "no error for: " << c.source;
    } catch (const assets::AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace kelvo
