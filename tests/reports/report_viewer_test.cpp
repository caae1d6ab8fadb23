// The report viewer against a simple model of lines: random key walks over
// files larger than its buffer, long lines, tabs, carriage returns and form
// feeds, and End on a very long report.
#include "data_screens/report/report_viewer.h"

#include <fstream>
#include <random>

#include "core/text.h"
#include "reports/report_fixture.h"
#include "screen/input.h"
#include "screen/video.h"

namespace kelvo::test {
namespace {

// The screen size the model draws; ExpectShown compares every cell of these rows.
constexpr int kRows = 24, kCols = 80;

// What the viewer should show: the file as lines, the top line and the
// horizontal scroll, moved by the keys as the viewer moves.
struct ViewModel {
  std::vector<std::string> lines;  // without their line feeds
  long top = 0;
  int scroll = 0;

  // Index of the last line, 0 for an empty file; top may reach it, which leaves only that line on
  // row 1.
  long Last() const { return std::max<long>(0, static_cast<long>(lines.size()) - 1); }
  // Moves one line down unless top is already the last line; the false return tells PgDn that the
  // end was hit.
  bool Down() {
    if (top >= Last()) return false;
    ++top;
    return true;
  }
  void Up() { top = std::max<long>(0, top - 1); }
  // Puts the last line on row 23 (kRows - 2 lines below the top), with the top clamped at the
  // first line, so row 24 stays empty.
  void End() {
    top = Last();
    for (int i = 0; i < kRows - 2; ++i) Up();
  }
  void Key(int k) {
    switch (k) {
      case key::kHome:
        top = 0;
        scroll = 0;
        break;
      case key::kUp:
        Up();
        break;
      case key::kDown:
        Down();
        break;
      case key::kPgUp:
        for (int i = 0; i < kRows; ++i) Up();
        break;
      // Tries 26 lines down; if the end comes first the view jumps as End does, otherwise it steps
      // back two, a net move of 24 lines.
      case key::kPgDn: {
        bool end = false;
        for (int i = 0; i < kRows + 2 && !end; ++i) end = !Down();
        if (end)
          End();
        else {
          Up();
          Up();
        }
        break;
      }
      case key::kEnd:
        End();
        break;
      case key::kLeft:
        scroll = std::max(0, scroll - 1);
        break;
      case key::kRight:
        ++scroll;
        break;
    }
  }
  // Builds a row as the viewer draws it: the text stops at a carriage return, tabs pad to the next
  // multiple of 8, the first scroll columns are skipped and unused cells stay NUL. For example
  // "A\tB" expands to A, seven spaces and B.
  std::string Row(int r) const {
    std::string row(kCols, '\0');
    long n = top + r;
    if (n >= static_cast<long>(lines.size())) return row;
    std::string expanded;
    for (char c : lines[static_cast<std::size_t>(n)]) {
      if (c == '\r') break;
      if (c == '\t') do
          expanded += ' ';
        while (expanded.size() % 8 != 0);
      else
        expanded += c;
    }
    for (int c = 0; c < kCols && scroll + c < static_cast<int>(expanded.size()); ++c)
      row[static_cast<std::size_t>(c)] = expanded[static_cast<std::size_t>(scroll + c)];
    return row;
  }
};

class ReportViewerTest : public ReportTest {
 protected:
  // Lines end with a bare line feed; the lines built by the tests carry their own carriage
  // returns.
  void Write(const std::string& name, const ViewModel& model, bool final_newline = true) {
    std::ofstream out(name, std::ios::binary);
    for (std::size_t i = 0; i < model.lines.size(); ++i) {
      out << model.lines[i];
      if (i + 1 < model.lines.size() || final_newline) out << '\n';
    }
  }
  // Compares screen rows 1 to 24 with the model, treating NUL and space alike; the first row that
  // differs stops the check.
  void ExpectShown(const ViewModel& model, const std::string& step) {
    for (int r = 0; r < kRows; ++r) {
      std::string shown;
      for (int c = 1; c <= kCols; ++c) shown.push_back(static_cast<char>(console_.CharAt(r + 1, c)));
      std::string want = model.Row(r);
      for (char& ch : want)
        if (ch == '\0') ch = ' ';
      for (char& ch : shown)
        if (ch == '\0') ch = ' ';
      ASSERT_EQ(shown, want) << "row " << r + 1 << " after " << step;
    }
  }
  // The keys queued before this call are played while BrowseTextFile polls; running out of them
  // while it is still open counts as a failure.
  void Browse(const std::string& name, int first_key = 0) {
    BrowseWindow window;
    std::vector<char> buffer(kBrowseBufferBytes);
    try {
      BrowseTextFile(name, first_key, 0, window, buffer);
    } catch (const HeadlessScriptEnded&) {
      ADD_FAILURE() << "viewer still open";
    }
  }
};

TEST_F(ReportViewerTest, RandomKeyWalkOverAFileLargerThanTheBuffer) {
  std::mt19937 rng(7);
  ViewModel model;
  for (int i = 0; i < 3000; ++i) {
    // Every 7th line has a tab, every 11th a form feed, every 97th a 20000-character run and every
    // 5th up to 89 dashes, so long lines cross the buffer's edge.
    std::string line = "L" + std::to_string(i) + (i % 7 == 0 ? "\tT" : "") + (i % 11 == 0 ? "\f" : "");
    if (i % 97 == 0) line += std::string(20000, 'x') + "END";  // longer than half the buffer
    if (i % 5 == 0) line += std::string(i % 90, '-');
    model.lines.push_back(line + "\r");
  }
  Write("BIG.TXT", model);
  FlushScreen();
  const int keys[] = {key::kDown, key::kUp, key::kPgDn, key::kPgUp, key::kEnd, key::kHome, key::kLeft, key::kRight};
  console_.Then([&] { ExpectShown(model, "opening"); });
  for (int step = 0; step < 400; ++step) {
    // For the first 25 of every 50 steps only Down, Up, PgDn and PgUp are drawn, so the walk goes
    // deep into the file before End, Home and the horizontal keys move it.
    int k = keys[rng() % (step % 50 < 25 ? 4 : 8)];
    // The model moves inside the callback, after the viewer has handled the key, so both take the
    // keys in the same order.
    console_.Key(k).Then([&model, k, step, this] {
      model.Key(k);
      ExpectShown(model, "step " + std::to_string(step));
    });
  }
  console_.Key(key::kEsc);
  Browse("BIG.TXT");
}

TEST_F(ReportViewerTest, EdgesOfTheFile) {
  ViewModel model;
  for (int i = 0; i < 5; ++i) model.lines.push_back("line " + std::to_string(i));
  Write("SMALL.TXT", model, false);  // no line feed after the last line
  console_.Key(key::kLeft).Then([&] { ExpectShown(model, "Left at column 0"); });
  for (int k : {key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kPgDn, key::kRight,
                key::kRight, key::kEnd, key::kPgUp, key::kUp})
    console_.Key(k).Then([&model, k, this] {
      model.Key(k);
      ExpectShown(model, std::to_string(k));
    });
  console_.Key(key::kEsc);
  Browse("SMALL.TXT");
}

TEST_F(ReportViewerTest, FormFeedShowsAsItsCharacterAndAMissingFileReturnsAtOnce) {
  {
    std::ofstream out("FF.TXT", std::ios::binary);
    out << "A\fB\tC\r\n";
  }
  console_.Then([&] {
    // The form feed is drawn as character 12 in column 2 rather than taken as a page break.
    EXPECT_EQ(console_.CharAt(1, 2), 12);
    EXPECT_EQ(console_.CharAt(1, 3), 'B');
    // B sits in column 3, so the tab fills columns 4 to 8.
    EXPECT_EQ(console_.CharAt(1, 8), ' ') << "the tab reaches column 8";
    EXPECT_EQ(console_.CharAt(1, 9), 'C');
    EXPECT_EQ(console_.CharAt(1, 10), 0) << "the rest of the row is NUL";
  });
  console_.Key(key::kEsc);
  Browse("FF.TXT");
  // A file that cannot be opened returns without polling, so no key is queued for it.
  Browse("MISSING.TXT");  // no key needed
}

TEST_F(ReportViewerTest, EndOnAMillionLineReport) {
  {
    std::ofstream out("HUGE.TXT", std::ios::binary);
    std::string line(78, '.');
    for (int i = 1; i <= 1000000; ++i) {
      std::string n = std::to_string(i);
      // Each line is its number padded with dots to 78 characters plus CR LF.
      out << n << line.substr(n.size()) << "\r\n";
    }
  }
  console_.Then([&] { EXPECT_EQ(TrimRight(Text(1, 1, 8)).substr(0, 2), "1."); });
  console_.Key(key::kEnd).Then([&] {
    EXPECT_EQ(Text(23, 1, 8), "1000000.");
    EXPECT_EQ(Text(1, 1, 7), "999978.");
    EXPECT_EQ(TrimRight(Row(24)), "");
  });
  console_.Key(key::kUp).Then([&] { EXPECT_EQ(Text(1, 1, 7), "999977."); });
  console_.Key(key::kHome).Then([&] { EXPECT_EQ(Text(1, 1, 2), "1."); });
  console_.Key(key::kEsc);
  Browse("HUGE.TXT");
}

}  // namespace
}  // namespace kelvo::test
