#include "screen/screen_library.h"

#include <gtest/gtest.h>

#include "screen/video.h"
#include "support/headless_fixture.h"
#include "support_files/support_fixtures.h"

namespace kelvo {
namespace {

// A full-screen picture, a smaller one with colours, one whose paint method
// leaves the screen alone, one of exactly 8 characters and one too tall.
std::string FullSource() {
  std::string s = "screen FULL\ndefault yellow on blue\ntext\n\u250C";
  for (int i = 0; i < 78; ++i) s += "\u2500";
  return s + "\u2510\n";
}
const char* kSmall = R"(screen SMALL
rect 3 5 20 60
default black on cyan
color R = white on red
paint 3 5 3 9 R
text
Small picture
)";
const char* kHidden = R"(screen HIDDEN
rect 2 2 3 3
method 2
text
HH
HH
)";
const char* kEight = R"(screen ABCDEFGH
rect 10 10 10 12
text
abc
)";
const char* kTall = R"(screen TALL
rect 1 1 26 2
text
)";

std::string WithLines(const char* source, int lines) {
  std::string s = source;
  for (int i = 0; i < lines; ++i) s += "\n";
  return s + "#\n";
}

class ScreenLibraryTest : public test::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // The text blocks need their full number of lines; blank ones are fine.
    library_ = test::ScreenLibraryOf(
        {WithLines(FullSource().c_str(), 24), WithLines(kSmall, 17), kHidden, kEight, WithLines(kTall, 26)});
    test::WriteBytes("LIB.QSL", library_);
    ClearBox(1, 1, 25, 80, 0x07);
    before_ = VideoMemory();
  }
  int Show(std::string_view name, int display_word = 0, int mode = 0) {
    word_ = display_word;
    return ShowScreen("LIB", name, mode, word_);
  }
  std::string library_;
  ScreenCells before_{};
  int word_ = 0;
};

TEST_F(ScreenLibraryTest, NamesAreTrimmedUpperCasedAndCut) {
  struct Case {
    const char* name;
    int status;
  };
  const Case cases[] = {
      {"SMALL", 0},       {"small   ", 0}, {"  Small", 0}, {"abcdefgh", 0},
      {"ABCDEFGHIJK", 0}, {"SMAL", 1},     {"NOSUCH", 1},  {"", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(c.name), c.status) << c.name;
}

TEST_F(ScreenLibraryTest, PaintsCellsAndAttributes) {
  ASSERT_EQ(Show("small"), screen_status::kPainted);
  EXPECT_EQ(Text(3, 5, 13), "Small picture");
  EXPECT_EQ(Attr(3, 5), 0x4F);
  EXPECT_EQ(Attr(3, 10), 0x30);
  EXPECT_EQ(Attr(20, 60), 0x30);
  EXPECT_EQ(word_, 0);
}

TEST_F(ScreenLibraryTest, ShadowOnlyWhereThePictureLeavesRoom) {
  ASSERT_EQ(Show("FULL"), 0);
  EXPECT_EQ(CellAt(1, 1), MakeCell(218, 0x1E));
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(CellAttr(CellAt(25, col)), 0x1E);

  ClearBox(1, 1, 25, 80, 0x07);
  ASSERT_EQ(Show("SMALL"), 0);
  // Row 21 from column left + 2 to the right column; columns 61 and 62 from
  // row top + 1 to row bottom + 1.
  EXPECT_EQ(CellAttr(CellAt(21, 6)), 0x07);
  EXPECT_EQ(CellAttr(CellAt(21, 7)), 8);
  EXPECT_EQ(CellAttr(CellAt(21, 60)), 8);
  EXPECT_EQ(CellAttr(CellAt(3, 61)), 0x07);
  for (int row = 4; row <= 21; ++row) {
    EXPECT_EQ(CellAttr(CellAt(row, 61)), 8) << row;
    EXPECT_EQ(CellAttr(CellAt(row, 62)), 8) << row;
  }
  EXPECT_EQ(CellAttr(CellAt(22, 61)), 0x07);
  EXPECT_EQ(CellAttr(CellAt(4, 63)), 0x07);

  // A display word below -1 suppresses the shadow.
  ClearBox(1, 1, 25, 80, 0x07);
  ASSERT_EQ(Show("SMALL", -2), 0);
  EXPECT_EQ(CellAttr(CellAt(21, 30)), 0x07);
  EXPECT_EQ(CellAttr(CellAt(10, 61)), 0x07);
}

TEST_F(ScreenLibraryTest, MethodTwoLeavesTheScreenButReturnsItsWord) {
  EXPECT_EQ(Show("HIDDEN", -2), screen_status::kPainted);
  EXPECT_EQ(word_, 2);
  EXPECT_EQ(VideoMemory(), before_);
}

TEST_F(ScreenLibraryTest, FailuresPaintNothing) {
  EXPECT_EQ(Show("TALL"), screen_status::kTooTall);
  EXPECT_EQ(VideoMemory(), before_);

  word_ = 77;
  EXPECT_EQ(ShowScreen("MISSING", "FULL", 0, word_), screen_status::kLibraryInvalid);
  EXPECT_EQ(word_, 77);

  std::string bad = library_;
  bad[9] = 27;  // word 1 must be 26
  test::WriteBytes("BAD.QSL", bad);
  EXPECT_EQ(ShowScreen("BAD", "FULL", 0, word_), screen_status::kLibraryInvalid);
  // An explicit extension is used as given.
  test::WriteBytes("OTHER.SCR", library_);
  word_ = -2;
  EXPECT_EQ(ShowScreen("OTHER.SCR", "HIDDEN", 0, word_), screen_status::kPainted);
  EXPECT_EQ(VideoMemory(), before_);
}

TEST_F(ScreenLibraryTest, DamagedLibrariesFailCleanly) {
  // Every cut of the file: the pictures whose data is gone are refused.
  for (std::size_t size = 0; size < library_.size(); size += size < 64 ? 1 : 61) {
    test::WriteBytes("CUT.QSL", library_.substr(0, size));
    for (const char* name : {"FULL", "SMALL", "ABCDEFGH"}) {
      int word = 0;
      const int status = ShowScreen("CUT", name, 0, word);
      EXPECT_TRUE(status == screen_status::kLibraryInvalid || status == screen_status::kNoSuchScreen ||
                  status == screen_status::kPainted)
          << size;
    }
  }
  // A directory count far beyond the file, a data length too short for the
  // rectangle, a data position past the end.
  struct Case {
    std::size_t at;
    std::uint8_t lo, hi;
    int status;
  };
  const Case cases[] = {
      {7, 0xFF, 0xFF, screen_status::kNoSuchScreen},             // word 0: 65535 pictures
      {7 + 14 * 2 + 2, 10, 0, screen_status::kLibraryInvalid},   // SMALL's data length
      {7 + 14 * 2, 0xF0, 0xFF, screen_status::kLibraryInvalid},  // SMALL's data position
  };
  for (const Case& c : cases) {
    std::string bad = library_;
    bad[c.at] = static_cast<char>(c.lo);
    bad[c.at + 1] = static_cast<char>(c.hi);
    test::WriteBytes("BAD.QSL", bad);
    int word = 0;
    EXPECT_EQ(ShowScreen("BAD", c.status == screen_status::kNoSuchScreen ? "NOSUCH" : "SMALL", 0, word), c.status)
        << c.at;
  }
  for (const auto& path : test::KeptInputs("qsl")) {
    std::filesystem::copy_file(path, "KEPT.QSL", std::filesystem::copy_options::overwrite_existing);
    int word = 0;
    ShowScreen("KEPT", "KELVO", 0, word);
  }
}

TEST(PaintModeAttrTest, Modes) {
  struct Case {
    int attr, mode, result;
  };
  const Case cases[] = {
      {0x1E, 0, 0x1E},
      {0x1E, 9, 0x1E},  // as stored
      {0x1E, 1, 0x0F},
      {0x9E, 1, 0x8F},  // white on black, bright background and intensity kept
      {0x1E, 2, 0x78},
      {0x14, 2, 0x70},  // black on white
      {0x1E, 3, 0x0F},
      {0x70, 3, 0x70},
      {0xF4, 3, 0x87},
      {0x80, 3, 0xF0},
      // Mode 3 reads the foreground as the low four bits: dark grey is not black.
      {0x08, 3, 0x0F},
      {0x78, 3, 0x0F},
      {0x1E, 4, 0x78},
      {0x17, 4, 0x07},
      {0x8F, 4, 0x8F},
  };
  for (const Case& c : cases) EXPECT_EQ(PaintModeAttr(c.attr, c.mode), c.result) << c.attr << " " << c.mode;
}

TEST_F(ScreenLibraryTest, MonochromePaintMode) {
  ASSERT_EQ(Show("SMALL", 0, paint_mode::kMonochrome), 0);
  EXPECT_EQ(Attr(3, 5), 0x0F);   // white on red -> bright white on black
  EXPECT_EQ(Attr(3, 10), 0x70);  // black on cyan -> black on white
}

TEST_F(ScreenLibraryTest, ReplaceAttrChangesOnlyMatchingAttributes) {
  PrintAt("ABCDEFGH", 24, 1, 143);
  PrintAt("ab", 25, 1, 112);
  PrintAt("zz", 23, 1, 143);
  ReplaceAttr(24, 1, 25, 80, 143, 240);
  ReplaceAttr(24, 1, 25, 80, 112, 0);
  EXPECT_EQ(CellAt(24, 1), MakeCell('A', 240));
  EXPECT_EQ(CellAt(24, 8), MakeCell('H', 240));
  EXPECT_EQ(CellAt(25, 2), MakeCell('b', 0));
  EXPECT_EQ(CellAt(23, 1), MakeCell('z', 143));
  EXPECT_EQ(CellAt(24, 9), MakeCell(' ', 0x07));
}

TEST(MonochromeSwitchTest, FoundInAnyCaseAndArgument) {
  const char* none[] = {"kelvo", "x", "-x"};
  const char* lower[] = {"kelvo", "/x"};
  const char* upper[] = {"kelvo", "foo", "/X"};
  EXPECT_FALSE(HasMonochromeSwitch(3, none));
  EXPECT_TRUE(HasMonochromeSwitch(2, lower));
  EXPECT_TRUE(HasMonochromeSwitch(3, upper));
}

}  // namespace
}  // namespace kelvo
