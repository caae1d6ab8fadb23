#include "shell/ui/help_viewer.h"

#include <gtest/gtest.h>

#include "screen/input.h"
#include "screen/toolbox_state.h"
#include "screen/video.h"
#include "shell/app/main_menu.h"
#include "shell/ui/help_file.h"
#include "shell/ui/messages.h"
#include "shell/ui/window.h"
#include "support/headless_fixture.h"
#include "support_files/support_fixtures.h"

namespace kelvo {
namespace {

// Page 1: 60 x 20 with three links (the third to itself) and a row of ten
// dashes; page 2: no links; page 3: one link back to page 1.
std::string PageOne() {
  std::string s =
      "page 1\nsize 60 20\ndefault white on blue\ncolor L = black on cyan\nlinkattr L\ntext\n"
      "Help {L}for{} [[Alpha|2]] page\n"
      "\n"
      "x[[Beta|3]]          [[Gamma|1]]\n"
      "\n"
      "----------\n";
  for (int i = 5; i < 20; ++i) s += "\n";
  return s;
}
const char* kPageTwo = "page 2\nsize 20 3\ndefault black on lightgray\ntext\nPage two\n\n\n";
const char* kPageThree = "page 3\nsize 30 5\ntext\nPage three [[Back|1]]\n\n\n\n\n";

class HelpViewerTest : public test::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetWindows();
    help_ = test::HelpFileOf({PageOne(), kPageTwo, kPageThree});
    test::WriteBytes("T.HLP", help_);
    for (int r = 1; r <= 25; ++r) PrintAt(std::string(80, '.'), r, 1, 0x07);
    ShowClock(true);  // the viewer keeps the clock current while it waits
    before_ = VideoMemory();
  }
  // Cursor in screen cells.
  std::pair<int, int> CursorCell() const { return {console_.Cursor().row, console_.Cursor().col}; }
  std::string help_;
  ScreenCells before_{};
};

TEST_F(HelpViewerTest, CentredPagePlacementAndPaintOnly) {
  EXPECT_EQ(ShowHelp("T.HLP", 1, 0, 0, true), 1);
  EXPECT_EQ(WindowLevel(), 0);  // no window: the page stays, nothing saved
  EXPECT_EQ(Text(3, 11, 9), "Help for ");
  EXPECT_EQ(Attr(3, 11), 0x1F);
  EXPECT_EQ(Attr(3, 16), 0x30);
  EXPECT_EQ(Text(3, 20, 5), "Alpha");
  EXPECT_EQ(Attr(3, 20), 0x30);  // the link attribute
  EXPECT_EQ(Attr(3, 25), 0x1F);  // back to the one before the link
  EXPECT_EQ(Text(7, 11, 10), "----------");
  EXPECT_EQ(Attr(22, 70), 0x1F);  // bottom-right cell of the 60 x 20 page
  EXPECT_EQ(Text(22, 71, 1), ".");
  EXPECT_EQ(Text(23, 11, 1), ".");
  EXPECT_EQ(Text(2, 11, 1), ".");
  EXPECT_EQ(Text(3, 10, 1), ".");
}

TEST_F(HelpViewerTest, RepeatCodePaintsARun) {
  HelpFile file("T.HLP");
  HelpPageData page;
  ASSERT_EQ(file.ReadPage(1, page), HelpStatus::kOk);
  EXPECT_NE(page.text.find(std::string("\xFE\x0A\x00-", 4)), std::string::npos);
}

TEST_F(HelpViewerTest, PlacementIsPulledInsideTheScreen) {
  ShowHelp("T.HLP", 3, 24, 70, true);  // 30 x 5 from row 24, column 70
  EXPECT_EQ(Text(21, 51, 10), "Page three");
}

TEST_F(HelpViewerTest, TabAndShiftTabCycleThroughLinks) {
  using Cell = std::pair<int, int>;
  const Cell alpha{3, 20}, beta{5, 12}, gamma{5, 26};
  console_.Then([&] {
    EXPECT_TRUE(console_.Cursor().visible);
    EXPECT_EQ(CursorCell(), alpha);
    EXPECT_EQ(WindowLevel(), 1);
  });
  for (Cell expected : {beta, gamma, alpha}) {
    console_.Key(key::kTab).Then([&, expected] { EXPECT_EQ(CursorCell(), expected); });
  }
  for (Cell expected : {gamma, beta, alpha, gamma}) {
    console_.Key(key::kShiftTab).Then([&, expected] { EXPECT_EQ(CursorCell(), expected); });
  }
  // Arrows move one cell, never onto the page's first row or column; Tab
  // goes on from there in reading order.
  console_.Key(key::kUp).Key(key::kLeft).Then([&] { EXPECT_EQ(CursorCell(), (Cell{4, 25})); });
  console_.Key(key::kUp).Then([&] { EXPECT_EQ(CursorCell(), (Cell{4, 25})); });
  console_.Key(key::kTab).Then([&] { EXPECT_EQ(CursorCell(), beta); });
  console_.Key(key::kEsc);
  EXPECT_EQ(ShowHelp("T.HLP", 1), 1);
  EXPECT_EQ(VideoMemory(), before_);
  EXPECT_EQ(WindowLevel(), 0);
}

TEST_F(HelpViewerTest, ShiftTabFollowsScreenOrderWhateverTheFileOrder) {
  // The file lists page 1's links as Gamma, Beta, Alpha.
  const std::size_t text_length = static_cast<std::uint8_t>(help_[6]) | (static_cast<std::uint8_t>(help_[7]) << 8);
  const std::size_t pages = static_cast<std::uint8_t>(help_[3]);
  const std::size_t links = 6 + 30 * pages + text_length + 2;
  std::string reordered = help_;
  reordered.replace(links, 4, help_, links + 8, 4);
  reordered.replace(links + 8, 4, help_, links, 4);
  test::WriteBytes("T.HLP", reordered);
  using Cell = std::pair<int, int>;
  const Cell alpha{3, 20}, beta{5, 12}, gamma{5, 26};
  console_.Then([&] { EXPECT_EQ(CursorCell(), gamma); });  // link 1 of the file
  for (Cell expected : {beta, alpha, gamma, beta}) {
    console_.Key(key::kShiftTab).Then([&, expected] { EXPECT_EQ(CursorCell(), expected); });
  }
  for (Cell expected : {gamma, alpha, beta}) {
    console_.Key(key::kTab).Then([&, expected] { EXPECT_EQ(CursorCell(), expected); });
  }
  console_.Key(key::kEsc);
  ShowHelp("T.HLP", 1);
}

TEST_F(HelpViewerTest, KeysAndClicksReachOneRowAndColumnPastThePage) {
  // The 60 x 20 page covers rows 3 to 22 and columns 11 to 70: the cursor
  // goes as far as row 23 and column 71, never further.
  using Cell = std::pair<int, int>;
  for (int i = 0; i < 25; ++i) console_.Key(key::kDown);
  for (int i = 0; i < 65; ++i) console_.Key(key::kRight);
  console_.Then([&] { EXPECT_EQ(CursorCell(), (Cell{23, 71})); });
  console_.Click(10, 30).Then([&] { EXPECT_EQ(CursorCell(), (Cell{10, 30})); });
  console_.Click(23, 71).Then([&] { EXPECT_EQ(CursorCell(), (Cell{23, 71})); });
  console_.Click(24, 40).Click(12, 72).Then([&] { EXPECT_EQ(CursorCell(), (Cell{23, 71})); });
  console_.Key(key::kTab).Then([&] { EXPECT_EQ(CursorCell(), (Cell{3, 20})); });  // wraps to Alpha
  console_.Key(key::kEsc);
  EXPECT_EQ(ShowHelp("T.HLP", 1), 1);
  EXPECT_EQ(VideoMemory(), before_);
}

TEST_F(HelpViewerTest, PageWithoutLinksHidesTheCursor) {
  console_.Then([&] {
    EXPECT_FALSE(console_.Cursor().visible);
    EXPECT_EQ(Text(12, 31, 8), "Page two");
  });
  console_.Key(key::kTab).Key(key::kEnter).Then([&] { EXPECT_EQ(Text(12, 31, 8), "Page two"); });
  console_.Key(key::kEsc);
  EXPECT_EQ(ShowHelp("T.HLP", 2), 2);
  EXPECT_EQ(VideoMemory(), before_);
}

TEST_F(HelpViewerTest, LinkToThePageItselfRedrawsIt) {
  console_.Key(key::kTab).Key(key::kTab).Then([&] { EXPECT_EQ(CursorCell(), (std::pair{5, 26})); });
  // Spoil a cell of the page: following the link paints the page again and
  // puts the cursor back on the first link.
  console_.Then([&] { PrintAt("#", 10, 30, 0x07); });
  console_.Key(key::kEnter).Then([&] {
    EXPECT_EQ(Text(10, 30, 1), " ");
    EXPECT_EQ(CursorCell(), (std::pair{3, 20}));
    EXPECT_EQ(WindowLevel(), 1);
  });
  console_.Key(key::kEsc);
  EXPECT_EQ(ShowHelp("T.HLP", 1), 1);
  EXPECT_EQ(VideoMemory(), before_);
}

TEST_F(HelpViewerTest, ClickOnALinkFollowsIt) {
  // Beta at row 5, columns 12..15 leads to page 3, whose "Back" leads home.
  console_.Click(5, 14).Then([&] {
    EXPECT_EQ(Text(11, 26, 10), "Page three");
    EXPECT_EQ(WindowLevel(), 1);
  });
  console_.Click(20, 20).Click(11, 30);  // outside the page, and on its first row: nothing
  console_.Click(11, 26).Then([&] { EXPECT_EQ(Text(11, 26, 10), "Page three"); });  // no link there
  console_.Key(key::kEsc);
  EXPECT_EQ(ShowHelp("T.HLP", 1), 3);
  EXPECT_EQ(VideoMemory(), before_);
  EXPECT_EQ(WindowLevel(), 0);
}

TEST_F(HelpViewerTest, ClickInsideTheTopLeftCornerCloses) {
  // Clicks on the page's first row are ignored, links there included.
  console_.Click(3, 11).Click(3, 20).Then([&] { EXPECT_EQ(Text(3, 11, 9), "Help for "); });
  console_.Click(4, 12);
  EXPECT_EQ(ShowHelp("T.HLP", 1), 1);
  EXPECT_EQ(VideoMemory(), before_);
}

TEST_F(HelpViewerTest, MonochromeAttributeMap) {
  console_.SetColour(false);
  ResetToolboxState();
  ShowHelp("T.HLP", 1, 0, 0, true);
  const std::string& map = HelpAttributeMap();
  ASSERT_EQ(map.size(), 256u);
  EXPECT_EQ(static_cast<std::uint8_t>(map[0x1F]), 15);
  EXPECT_EQ(static_cast<std::uint8_t>(map[0x17]), 7);
  EXPECT_EQ(static_cast<std::uint8_t>(map[112]), 112);
  EXPECT_EQ(Attr(3, 11), 15);  // white on blue
  EXPECT_EQ(Attr(3, 20), 7);   // black on cyan
}

TEST_F(HelpViewerTest, BadFilesAndPagesGiveAMessage) {
  struct Case {
    std::string bytes;
    int page;
    const char* message;
  };
  std::string index_too_long = help_.substr(0, 6 + 30 * 2);  // page index cut
  std::string data_cut = help_.substr(0, help_.size() - 3);
  std::string bad_links = help_;
  bad_links[6 + 8] = 3;  // page 1's link block length no longer 2 + 4K
  const Case cases[] = {
      {index_too_long, 1, "Help file is damaged"}, {data_cut, 3, "Help file is damaged"},
      {bad_links, 1, "Help file is damaged"},      {help_, 4, "Help page not found"},
      {help_, 0, "Help page not found"},
  };
  for (const Case& c : cases) {
    test::WriteBytes("BAD.HLP", c.bytes);
    console_.Then([&] { EXPECT_NE(Find(c.message).first, 0) << c.message; }).Key(key::kEnter);
    ShowHelp("BAD.HLP", c.page);
    EXPECT_EQ(WindowLevel(), 0);
  }
  console_.Then([&] { EXPECT_NE(Find("Help file not found").first, 0); }).Key(key::kEnter);
  ShowHelp("NONE.HLP", 1);
  // A page whose own data is whole still shows from a file cut later.
  console_.Key(key::kEsc);
  test::WriteBytes("BAD.HLP", data_cut);
  EXPECT_EQ(ShowHelp("BAD.HLP", 2), 2);
}

TEST_F(HelpViewerTest, DamagedFilesNeverReadPastTheirEnd) {
  for (std::size_t size = 0; size < help_.size(); size += size < 110 ? 1 : 11) {
    test::WriteBytes("CUT.HLP", help_.substr(0, size));
    HelpFile file("CUT.HLP");
    for (int page = 0; page <= 4; ++page) {
      HelpPageData data;
      if (file.ReadPage(page, data) == HelpStatus::kOk) {
        EXPECT_LE(data.text.size(), size);
      }
    }
  }
  // Inputs that once made the reader fail: read every page, paint page 1.
  for (const auto& path : test::KeptInputs("hlp")) {
    std::filesystem::copy_file(path, "KEPT.HLP", std::filesystem::copy_options::overwrite_existing);
    HelpFile file("KEPT.HLP");
    HelpPageData data;
    for (int page = 1; page <= std::min(file.PageCount(), 5); ++page) file.ReadPage(page, data);
    if (file.ReadPage(1, data) == HelpStatus::kOk) {
      EXPECT_EQ(ShowHelp("KEPT.HLP", 1, 0, 0, true), 1);
    }
  }
}

// Alt-H in the main menu pops up help page 2 of the program's own help
// file, and Esc closes it again.
TEST_F(HelpViewerTest, AltHInTheMainMenuShowsPageTwo) {
  CopySupportFiles();
  HelpFile file("KELVO.HLP");
  HelpPageData page;
  ASSERT_EQ(file.ReadPage(help_page::kMainMenu, page), HelpStatus::kOk);
  std::string first_row;
  int row = 0, col = 0;
  // The page's first row as painted.
  for (std::size_t i = 0; i < page.text.size() && row == 0;) {
    const auto b = static_cast<std::uint8_t>(page.text[i]);
    if (b == 0xFF) {
      i += 2;
      continue;
    }  // an attribute change
    int n = 1;
    std::uint8_t ch = b;
    if (b == 0xFE) {
      n = static_cast<std::uint8_t>(page.text[i + 1]) | (static_cast<std::uint8_t>(page.text[i + 2]) << 8);
      ch = static_cast<std::uint8_t>(page.text[i + 3]);
      i += 4;
    } else {
      ++i;
    }
    for (int k = 0; k < n && row == 0; ++k) {
      first_row.push_back(static_cast<char>(ch));
      if (++col == page.width) row = 1;
    }
  }
  const int top = (25 - page.height) / 2 + 1, left = (80 - page.width) / 2 + 1;
  int choice = 0;
  console_.Key(key::kAltH).Then([&] {
    EXPECT_EQ(Text(top, left, page.width), first_row);
    EXPECT_EQ(WindowLevel(), 1);
  });
  console_.Key(key::kEsc).Then([&] { EXPECT_EQ(WindowLevel(), 0); }).Key(key::kEsc);
  MainMenu(choice);
  EXPECT_EQ(choice, -1);
}

}  // namespace
}  // namespace kelvo
