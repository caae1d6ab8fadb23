#include "data_screens/pick_list.h"

#include <cstdio>

#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/record_ops.h"
#include "screen/input.h"
#include "support/screen_fixture.h"

namespace kelvo {
namespace {

// The list window spans rows 3 to 22 and columns 48 to 77; entries are on
// rows 4 to 21 from column 50.
constexpr int kFirstEntryRow = 4;

class PickListTest : public test::ScreenTest {
 protected:
  void AddVendors(int count) {
    for (int i = 1; i <= count; ++i) {
      std::string name = std::string("Vendor ") + (i < 10 ? "0" : "") + std::to_string(i);
      AddRecord(kVendors, {name});
    }
    OpenDataFiles();
  }
  std::string Entry(int n) { return TrimRight(console_.Text(kFirstEntryRow + n - 1, 50, 27)); }
  std::string Chosen() { return TrimRight(FieldText(kVendors, 1)); }
};

TEST_F(PickListTest, ShortListShowsBlanksAndDownStopsOnTheLast) {
  AddVendors(3);
  console_
      .Then([&] {
        EXPECT_EQ(Entry(1), "Vendor 01");
        EXPECT_EQ(Entry(3), "Vendor 03");
        EXPECT_EQ(Entry(4), "");
        EXPECT_EQ(console_.AttrAt(kFirstEntryRow, 50), 15);  // first entry highlighted
      })
      .Key(key::kDown)
      .Key(key::kDown)
      .Key(key::kDown)
      .Key(key::kDown)
      .Key(key::kEnter);
  EXPECT_EQ(LookupList(kVendors, 1), key::kEnter);
  EXPECT_EQ(Chosen(), "Vendor 03");
}

TEST_F(PickListTest, PagingScrollingAndTheRememberedPage) {
  AddVendors(40);
  console_.Key(key::kPgDn)
      .Then([&] { EXPECT_EQ(Entry(1), "Vendor 19"); })
      .Key(key::kEnd)
      .Then([&] {
        EXPECT_EQ(Entry(18), "Vendor 40");
        EXPECT_EQ(console_.AttrAt(kFirstEntryRow + 17, 50), 15);
      })
      .Key(key::kPgDn)  // at the end: nothing happens
      .Then([&] { EXPECT_EQ(Entry(18), "Vendor 40"); })
      .Key(key::kPgUp)  // a whole page back, from Vendor 23 at the top
      .Then([&] { EXPECT_EQ(Entry(1), "Vendor 05"); })
      .Key(key::kHome)
      .Key(key::kUp)  // above the first record: nothing to scroll to
      .Then([&] { EXPECT_EQ(Entry(1), "Vendor 01"); })
      .Click(22, 60)  // the bottom frame row pages down
      .Then([&] { EXPECT_EQ(Entry(1), "Vendor 19"); })
      .Click(6, 55)  // an entry row highlights it
      .Key(key::kEnter);
  EXPECT_EQ(LookupList(kVendors, 1), key::kEnter);
  EXPECT_EQ(Chosen(), "Vendor 21");

  // Opening the list again shows the page it showed last.
  console_.Then([&] { EXPECT_EQ(Entry(1), "Vendor 19"); })
      .Key(key::kUp)
      .Key(key::kUp)
      .Key(key::kUp)  // scrolls back by one
      .Then([&] { EXPECT_EQ(Entry(1), "Vendor 18"); })
      .Click(3, 60)  // the top frame row pages up
      .Then([&] { EXPECT_EQ(Entry(1), "Vendor 01"); })
      .Key(key::kEsc);
  EXPECT_EQ(LookupList(kVendors, 1), key::kEsc);
}

TEST_F(PickListTest, EqualEntriesChooseTheFirstOfThem) {
  AddRecord(kVendors, {"Same"});
  AddRecord(kCustomers, {"Twin", "", "", "", "", "", "", "", "", "A"});
  AddRecord(kCustomers, {"Twin B", "", "", "", "", "", "", "", "", "A"});
  OpenDataFiles();
  SetIndex(kCustomers, 2);  // contract (field 10) then name: both list as "A"
  console_
      .Then([&] {
        EXPECT_EQ(Entry(1), "A");
        EXPECT_EQ(Entry(2), "A");
      })
      .Key(key::kDown)
      .Key(key::kEnter);
  EXPECT_EQ(LookupList(kCustomers, 10), key::kEnter);
  EXPECT_EQ(TrimRight(FieldText(kCustomers, 1)), "Twin");
}

TEST_F(PickListTest, ScrollingPastEqualEntriesReachesTheRecordsAfterThem) {
  for (int i = 1; i <= 20; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "C%02d", i);
    AddRecord(kCustomers, {name, "", "", "", "", "", "", "", "", i <= 18 ? "A" : "B"});
  }
  OpenDataFiles();
  SetIndex(kCustomers, 2);
  for (int i = 0; i < 18; ++i) console_.Key(key::kDown);
  console_
      .Then([&] {
        EXPECT_EQ(Entry(17), "A");
        EXPECT_EQ(Entry(18), "B");
      })
      .Key(key::kDown)
      .Then([&] {
        EXPECT_EQ(Entry(16), "A");
        EXPECT_EQ(Entry(17), "B");
        EXPECT_EQ(Entry(18), "B");
      })
      .Key(key::kDown)
      .Then([&] { EXPECT_EQ(Entry(18), "B"); })  // the end: no more scrolling
      .Key(key::kEsc);
  EXPECT_EQ(LookupList(kCustomers, 10), key::kEsc);
}

TEST_F(PickListTest, RememberedPageOfATableEmptiedSince) {
  AddVendors(2);
  console_.Key(key::kEsc);
  EXPECT_EQ(LookupList(kVendors, 1), key::kEsc);
  for (int i = 0; i < 2; ++i) {
    GoTop(kVendors);
    DeleteRecord(kVendors, ReadCurrent(kVendors));
  }
  console_.Then([&] { EXPECT_NE(Find("No lookup records on file").first, 0); }).Key(' ');
  EXPECT_EQ(LookupList(kVendors, 1), 0);
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(PickListTest, NothingToList) {
  OpenDataFiles();
  console_.Then([&] { EXPECT_NE(Find("No lookup records on file").first, 0); }).Key(' ');
  EXPECT_EQ(LookupList(kVendors, 1), 0);
  EXPECT_EQ(ErrorCode(), 0);
}

}  // namespace
}  // namespace kelvo
