// The reports' table cursor: walks in index order, forward in read-ahead
// batches and back again, against the order the keys give; and a walk over
// a damaged index ends as a failure, not as the end of the table.
#include "data_screens/report/table_cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/db/dbase.h"
#include "datastore/record_ops.h"
#include "datastore/store_fixture.h"

namespace kelvo {
namespace {

constexpr int kInvoice = 1, kDate = 2, kType = 11;
constexpr int kDateTypeInvoice = 4;  // the usage table's index on date, type and invoice

class TableCursorTest : public test::StoreTest {
 protected:
  void SetUp() override {
    test::StoreTest::SetUp();
    ASSERT_EQ(OpenDataFiles(), 0);
  }
  // Usage records with a few dates and types, appended out of key order;
  // their invoices in the index's order.
  std::vector<std::string> FillUsage(int count) {
    std::mt19937 rng(2026);
    std::vector<std::pair<std::string, std::string>> keyed;
    for (int i = 1; i <= count; ++i) {
      const std::string invoice = "J" + std::to_string(i);
      const std::string date = "20260" + std::to_string(1 + rng() % 9) + "15";
      const std::string type = "R-" + std::to_string(rng() % 5);
      const std::string record = Rec(kJobUsage, {{kInvoice, invoice}, {kDate, date}, {kType, type}});
      AppendRecord(kJobUsage, record);
      EXPECT_EQ(ErrorCode(), 0);
      keyed.emplace_back(Field(kJobUsage, kDate, record) + Field(kJobUsage, kType, record) + PadRight(invoice, 12),
                         invoice);
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> invoices;
    for (const auto& [key, invoice] : keyed) invoices.push_back(invoice);
    return invoices;
  }
};

TEST_F(TableCursorTest, RandomMovesFollowTheIndexAcrossReadAheadBatches) {
  const std::vector<std::string> order = FillUsage(500);
  TableCursor cursor(kJobUsage, kDateTypeInvoice);
  ASSERT_TRUE(cursor.Top());
  std::mt19937 rng(7);
  std::size_t at = 0;
  int ends = 0;
  for (int step = 0; step < 4000; ++step) {
    ASSERT_TRUE(cursor.Valid()) << step;
    ASSERT_EQ(TrimRight(cursor.View(kInvoice)), order[at]) << "step " << step;
    if (rng() % 4 == 0) {
      // Back: at the first record the cursor stays there.
      const bool moved = cursor.Previous();
      ASSERT_EQ(moved, at > 0) << step;
      if (moved) --at;
    } else if (at + 1 == order.size()) {
      // Past the last: not valid, not failed; the walk starts again.
      ASSERT_FALSE(cursor.Next());
      ASSERT_FALSE(cursor.Valid());
      ASSERT_FALSE(cursor.Failed());
      ASSERT_TRUE(cursor.Top());
      at = 0;
      ++ends;
    } else {
      ASSERT_TRUE(cursor.Next()) << step;
      ++at;
    }
  }
  EXPECT_GT(ends, 0);
  EXPECT_FALSE(cursor.Failed());
}

TEST_F(TableCursorTest, AWalkOverAnIndexNamingNoRecordFails) {
  const std::vector<std::string> order = FillUsage(200);
  // An entry past the table's last record, last in key order.
  std::string key(std::size_t(IndexAt(kJobUsage, kDateTypeInvoice).key_length), '9');
  ASSERT_EQ(DbKeyAdd(IndexHandle(kJobUsage, kDateTypeInvoice), key, 9999), 0);
  TableCursor cursor(kJobUsage, kDateTypeInvoice);
  ASSERT_TRUE(cursor.Top());
  std::size_t walked = 1;
  while (cursor.Next()) ++walked;
  EXPECT_TRUE(cursor.Failed());
  EXPECT_FALSE(cursor.Valid());
  EXPECT_NE(ErrorCode(), 0);
  EXPECT_LE(walked, order.size());
  SetError(0);
}

}  // namespace
}  // namespace kelvo
