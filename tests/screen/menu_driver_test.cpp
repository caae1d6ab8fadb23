#include "screen/menu_driver.h"

#include "screen/input.h"
#include "support/headless_fixture.h"

namespace kelvo {
namespace {

class MenuDriverTest : public test::HeadlessTest {
 protected:
  Menu TwelveItems() {
    Menu m;
    for (int i = 1; i <= 12; ++i) {
      std::string text = "Item" + std::string(1, static_cast<char>('A' + i - 1));
      text.resize(18, ' ');
      m.items.push_back(text);
      m.hot_positions.push_back(4);  // the letter after "Item"
    }
    m.base_row = 5;
    m.base_col = 16;
    m.row_gap = 1;
    m.columns = 2;
    m.column_gap = 10;
    m.normal_attr = 23;
    m.highlight_attr = 112;
    m.hot_attr = 31;
    return m;
  }

  // Draws the menu on `from`, presses one key and returns the new choice.
  int Move(Menu m, int from, int key) {
    m.choice = from;
    m.state = menu_state::kDraw;
    console_.Idle(1).Key(key);
    MenuDriver(m);  // draw, reads the idle poll
    MenuDriver(m);  // reads the key
    return m.choice;
  }
};

TEST_F(MenuDriverTest, TwoColumnMovementTable) {
  struct Case {
    int from, key, to;
  };
  const Case cases[] = {
      {3, key::kRight, 9}, {9, key::kRight, 4}, {12, key::kRight, 1}, {6, key::kRight, 12},
      {1, key::kLeft, 12}, {7, key::kLeft, 1},  {2, key::kLeft, 7},   {1, key::kUp, 12},
      {12, key::kDown, 1}, {5, key::kHome, 1},  {5, key::kEnd, 12},   {5, 'x', 5},
  };
  for (const Case& c : cases) EXPECT_EQ(Move(TwelveItems(), c.from, c.key), c.to) << c.from << " key " << c.key;
}

TEST_F(MenuDriverTest, LayoutRunsDownTheFirstColumnThenTheSecond) {
  Menu m = TwelveItems();
  console_.Idle(1);
  MenuDriver(m);
  EXPECT_EQ(Text(5, 16, 20), " ItemA              ");
  EXPECT_EQ(Text(15, 17, 5), "ItemF");
  EXPECT_EQ(Text(5, 48, 5), "ItemG");  // column 16 + (20 + 10 + 1), after its blank
  EXPECT_EQ(Attr(5, 21), 112);         // highlight on item 1 incl. hot letter
  EXPECT_EQ(Attr(7, 21), 31);          // hot letter of item 2
  EXPECT_EQ(Attr(7, 20), 23);
  EXPECT_EQ(Attr(5, 36), 112);  // the bar spans the item and one more cell
}

TEST_F(MenuDriverTest, OneColumnIgnoresSidewaysKeys) {
  Menu m;
  m.items = {"One", "Two", "Six"};
  m.hot_positions = {0, 0, 0};
  m.base_row = 3;
  m.base_col = 2;
  for (int k : {key::kRight, key::kLeft}) EXPECT_EQ(Move(m, 2, k), 2);
  EXPECT_EQ(Move(m, 1, key::kUp), 3);
}

TEST_F(MenuDriverTest, HotLettersSelect) {
  Menu m = TwelveItems();
  m.choice = 3;
  console_.Idle(1).Key('c');
  MenuDriver(m);
  console_.ClearTones();
  auto before = console_.NowMs();
  MenuDriver(m);
  EXPECT_EQ(m.state, menu_state::kFinished);
  EXPECT_EQ(m.choice, 3);
  EXPECT_LT(console_.NowMs() - before, 50u);  // only the input poll: no pause on the current item

  Menu other = TwelveItems();
  console_.Idle(1).Key('k');
  MenuDriver(other);
  before = console_.NowMs();
  MenuDriver(other);
  EXPECT_EQ(other.choice, 11);
  EXPECT_EQ(other.state, menu_state::kFinished);
  EXPECT_GT(console_.NowMs() - before, 60u);  // paused about two ticks to show the move
}

TEST_F(MenuDriverTest, ClicksOnItemsAndOnNothing) {
  Menu m = TwelveItems();
  console_.Idle(1).Press(7, 36).Release();  // the blank just right of item 2
  MenuDriver(m);
  MenuDriver(m);
  EXPECT_EQ(m.choice, 2);
  EXPECT_EQ(m.state, menu_state::kFinished);
  WaitMouseRelease();

  Menu miss = TwelveItems();
  console_.Idle(1).Press(22, 3).Release();
  MenuDriver(miss);
  MenuDriver(miss);
  EXPECT_EQ(miss.key, key::kLeftButton);
  EXPECT_EQ(miss.state, menu_state::kReading);
  EXPECT_EQ(miss.base_row, 22);
  EXPECT_EQ(miss.base_col, 3);
}

TEST_F(MenuDriverTest, NoKeyReturnsAtOnceAndEscCancels) {
  Menu m = TwelveItems();
  console_.Idle(2).Key(key::kEsc);
  MenuDriver(m);
  MenuDriver(m);
  EXPECT_EQ(m.key, 0);
  EXPECT_EQ(m.state, menu_state::kReading);
  MenuDriver(m);
  EXPECT_EQ(m.choice, -1);
  EXPECT_EQ(m.state, menu_state::kFinished);
  m.state = menu_state::kRelease;
  MenuDriver(m);
  EXPECT_TRUE(m.item_rows.empty());
}

}  // namespace
}  // namespace kelvo
