/*
 * Drives MainMenu through the headless console: the drawn screen, item choice by arrows, hot
 * letters, Esc and the Esc button, the item it opens on, and monochrome attributes. Each test
 * queues keys, clicks and Then checks on console_ and then calls MainMenu, which writes the chosen
 * item into its int argument, -1 when the menu is left.
 */
#include "shell/app/main_menu.h"

#include "screen/input.h"
#include "screen/toolbox_state.h"
#include "shell/ui/window.h"
#include "support/headless_fixture.h"

namespace kelvo {
namespace {

class MainMenuTest : public test::HeadlessTest {};

// With choice 0 the highlight starts on item 1, so Enter returns 1. Afterwards the console's
// bright-backgrounds mode is expected on.
TEST_F(MainMenuTest, ScreenAsDrawn) {
  int choice = 0;
  console_
      .Then([&] {
        EXPECT_EQ(console_.Text(1, 1, 8), "  Menu  ");
        EXPECT_EQ(console_.AttrAt(1, 1), 31);
        EXPECT_EQ(console_.Text(1, 29, 23), "Kelvo Manager Main Menu");
        EXPECT_EQ(console_.CharAt(1, 9), 179);
        EXPECT_EQ(console_.CharAt(2, 9), 207);
        EXPECT_EQ(console_.CharAt(2, 1), 213);
        EXPECT_EQ(console_.CharAt(23, 80), 190);
        EXPECT_EQ(console_.Text(5, 17, 18), "Refrigerants      ");
        EXPECT_EQ(console_.Text(13, 17, 18), "Physical Inventory");
        EXPECT_EQ(console_.Text(15, 17, 18), "Vendors           ");
        EXPECT_EQ(console_.Text(5, 48, 18), "Customers         ");
        EXPECT_EQ(console_.Text(15, 48, 18), "Program Settings  ");
        EXPECT_EQ(console_.AttrAt(5, 16), 112);  // highlight on item 1
        EXPECT_EQ(console_.AttrAt(13, 26), 31);  // the I of Inventory
        EXPECT_EQ(console_.AttrAt(11, 50), 31);  // the p of Reports
        EXPECT_EQ(console_.Text(18, 12, 58), "Select an option by using the arrow keys to highlight your");
        EXPECT_EQ(console_.Text(21, 29, 23), "the mouse on a command.");
        EXPECT_EQ(console_.Text(24, 3, 7), " Alt H ");
        EXPECT_EQ(console_.AttrAt(24, 3), 143);
        EXPECT_EQ(console_.Text(24, 12, 4), "Help");
        EXPECT_EQ(console_.Text(24, 19, 7), "  Esc  ");
        EXPECT_EQ(console_.Text(24, 28, 4), "Exit");
        EXPECT_EQ(console_.CharAt(25, 4), 223);
        EXPECT_EQ(console_.CharAt(24, 26), 220);
        EXPECT_EQ(console_.AttrAt(25, 20), 16);
        EXPECT_EQ(console_.AttrAt(3, 3), 23);
        EXPECT_EQ(console_.Text(1, 74, 1), ":");  // the clock
      })
      .Key(key::kEnter);
  MainMenu(choice);
  EXPECT_EQ(choice, 1);
  EXPECT_TRUE(console_.BrightBackgroundsOn());
}

TEST_F(MainMenuTest, ArrowsAndHotLetters) {
  // Items run from 1 to 6 down the left column and from 7 to 12 down the right, one every second
  // row from row 5. Two Downs from item 1 give 3, Right gives 7, 'i' gives 5, 'E' gives 9, 'p'
  // gives 10 and Esc gives -1.
  const std::pair<std::vector<int>, int> cases[] = {
      {{key::kDown, key::kDown, key::kEnter}, 3},
      {{key::kRight, key::kEnter}, 7},
      {{'i'}, 5},
      {{'E'}, 9},
      {{'p'}, 10},
      {{key::kEsc}, -1},
  };
  // Each case starts from choice 0 with its own keys queued, so no case depends on the one before.
  for (const auto& [keys, expected] : cases) {
    int choice = 0;
    for (int k : keys) console_.Key(k);
    MainMenu(choice);
    EXPECT_EQ(choice, expected);
  }
}

// Choice 8 opens with item 8, Technicians on row 7, highlighted. The Esc button shows attribute 16
// while held; releasing it leaves with -1 and puts the button back to 143.
TEST_F(MainMenuTest, OpensOnTheGivenItemAndTheEscButtonLeaves) {
  int choice = 8;
  console_
      .Then([&] { EXPECT_EQ(console_.AttrAt(7, 47), 112); })  // Technicians highlighted
      .Press(24, 20)
      .Then([&] { EXPECT_EQ(console_.AttrAt(24, 20), 16); })  // pressed look while held
      .Release();
  MainMenu(choice);
  EXPECT_EQ(choice, -1);
  EXPECT_EQ(Attr(24, 20), 143);
}

// ResetToolboxState follows SetColour(false) before the menu draws. Cells that carry 23, 31 and
// 143 in colour then carry 7, 15 and 240.
TEST_F(MainMenuTest, MonochromeAttributes) {
  console_.SetColour(false);
  ResetToolboxState();
  int choice = 0;
  console_
      .Then([&] {
        EXPECT_EQ(console_.AttrAt(3, 3), 7);
        EXPECT_EQ(console_.AttrAt(1, 1), 15);
        EXPECT_EQ(console_.AttrAt(24, 3), 240);
      })
      .Key(key::kEsc);
  MainMenu(choice);
}

}  // namespace
}  // namespace kelvo
