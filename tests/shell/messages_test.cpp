#include "shell/ui/messages.h"

#include "screen/input.h"
#include "screen/video.h"
#include "support/headless_fixture.h"

namespace kelvo {
namespace {

class MessagesTest : public test::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetWindows();
    // A screen with something on every cell, so restoring is visible.
    for (int r = 1; r <= 25; ++r) PrintAt(std::string(80, static_cast<char>('a' + r % 26)), r, 1, 0x1E);
    ShowClock(true);  // message loops keep the clock current
    before_ = VideoMemory();
  }
  ScreenCells before_{};
};

TEST_F(MessagesTest, PressAnyKeyBoxPlacementAndRestore) {
  std::string text(70, 'x');
  console_
      .Then([&] {
        EXPECT_EQ(console_.CharAt(8, 4), 213);   // frame corner at column 4
        EXPECT_EQ(console_.CharAt(8, 77), 184);  // and column 77
        EXPECT_EQ(console_.Text(10, 6, 70), text);
        EXPECT_EQ(console_.AttrAt(14, 79), 8);  // shadow
        EXPECT_EQ(console_.AttrAt(9, 78), 8);
        EXPECT_EQ(console_.Text(12, 34, 13), "Press any key");
      })
      .Key('q');
  PressAnyKey(text);
  EXPECT_EQ(VideoMemory(), before_);
  EXPECT_EQ(console_.Tones(), std::vector<int>{220});
  EXPECT_EQ(WindowLevel(), 0);
}

TEST_F(MessagesTest, ShortMessageBoxIsSizedByItsTextAndRestoresItsPrompt) {
  // Texts shorter than "Press any key" get the box of their own length
  // (columns c - 2 to L + c + 1); the prompt overhangs it and is cleared
  // again when the box closes.
  console_
      .Then([&] {
        EXPECT_EQ(console_.CharAt(8, 39), 213);
        EXPECT_EQ(console_.CharAt(8, 42), 184);
        EXPECT_EQ(console_.CharAt(8, 38), 'i');  // the screen beside the box
        EXPECT_EQ(console_.Text(12, 34, 13), "Press any key");
      })
      .Press(3, 3)
      .Release();
  PressAnyKey("");
  for (int i = 0; i < 2000; ++i) EXPECT_EQ(VideoMemory()[i], before_[i]) << "cell " << i;
  console_
      .Then([&] {
        EXPECT_EQ(console_.CharAt(8, 35), 213);  // 8 characters: columns 35 to 46
        EXPECT_EQ(console_.CharAt(8, 46), 184);
      })
      .Key('q');
  PressAnyKey("8 chars.");
  EXPECT_EQ(VideoMemory(), before_);
}

TEST_F(MessagesTest, AskYesNoAnswers) {
  struct Case {
    std::function<void(HeadlessConsole&)> answer;
    bool yes;
  };
  const Case cases[] = {
      {[](HeadlessConsole& c) { c.Key(key::kEnter); }, true},
      {[](HeadlessConsole& c) { c.Key('y'); }, true},
      {[](HeadlessConsole& c) { c.Key('x').Key('n'); }, false},
      {[](HeadlessConsole& c) { c.Key(key::kEsc); }, false},
      {[](HeadlessConsole& c) { c.Press(1, 1, 1).Release(); }, true},
      {[](HeadlessConsole& c) { c.Press(1, 1, 2).Release(); }, false},
  };
  for (const Case& c : cases) {
    c.answer(console_);
    EXPECT_EQ(AskYesNo("Really want to exit the program?"), c.yes);
    EXPECT_EQ(VideoMemory(), before_);
    EXPECT_TRUE(console_.ScriptDone());
  }
}

// With No preset the box shows "N" and Enter answers no; the keys still
// answer as they say.
TEST_F(MessagesTest, AskYesNoWithNoPreset) {
  const std::string question = "Delete R-11 and its 3 transactions over three years old?";
  console_.Then([&] { EXPECT_NE(Find(question + " N").first, 0); }).Key(key::kEnter);
  EXPECT_FALSE(AskYesNo(question, false));
  EXPECT_EQ(VideoMemory(), before_);
  console_.Key('y');
  EXPECT_TRUE(AskYesNo(question, false));
  console_.Key(key::kEsc);
  EXPECT_FALSE(AskYesNo(question, false));
  EXPECT_TRUE(console_.ScriptDone());
}

TEST_F(MessagesTest, NestedWindowsRestoreInReverseOrder) {
  WindowBox(0, 1, 3, 3, 10, 40, 112, 112);
  WindowBox(0, 1, 5, 20, 15, 70, 79, 79);
  EXPECT_EQ(WindowLevel(), 2);
  CloseWindow();
  CloseWindow();
  EXPECT_EQ(VideoMemory(), before_);
  EXPECT_EQ(WindowBox(11, 1, 1, 1, 2, 2, 0, 0), 0);  // beyond ten levels: ignored
  EXPECT_EQ(WindowLevel(), 0);
}

TEST(ClockText, Formats) {
  const std::tuple<int, int, const char*> cases[] = {
      {0, 7, "12:07 am"}, {12, 0, "12:00 pm"}, {9, 5, " 9:05 am"}, {23, 59, "11:59 pm"}, {13, 1, " 1:01 pm"},
  };
  for (auto [h, m, text] : cases) EXPECT_EQ(ClockText(h, m), text);
}

TEST_F(MessagesTest, ModeMenuChoices) {
  console_.Key(key::kDown).Key(key::kEnter);
  EXPECT_EQ(ModeMenu(), 2);
  console_.Key('s');
  EXPECT_EQ(ModeMenu(), 3);
  console_.Press(10, 10, 2).Release();
  EXPECT_EQ(ModeMenu(), -1);
  EXPECT_EQ(VideoMemory(), before_);
}

TEST(MessageText, Table) {
  EXPECT_EQ(MessageText(1), "This refrigerant is already listed under this invoice");
  EXPECT_EQ(MessageText(12), "Printer is off line! Please fix and retry the report");
  EXPECT_EQ(MessageText(0), "Error accessing data files");
  EXPECT_EQ(MessageText(99), "Error accessing data files");
}

}  // namespace
}  // namespace kelvo
