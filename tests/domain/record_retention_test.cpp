// How long a refrigerant transaction is kept (40 CFR 82.157(l), 84.106(l):
// three years), against dates worked by hand: the day exactly three years
// on is still inside, the next day is outside.
#include "domain/record_retention.h"

#include <gtest/gtest.h>

#include "core/calendar.h"

namespace kelvo {
namespace {

int D(const char* mm_dd_yyyy) { return TextToDay(mm_dd_yyyy); }

TEST(RecordRetention, KeptThroughTheSameDayThreeYearsOn) {
  struct Case {
    const char* record_date;
    const char* today;
    bool kept;
  };
  const Case cases[] = {
      {"20231215", "12-15-2026", true},   // exactly three years: the last day kept
      {"20231216", "12-15-2026", true},   // one day inside
      {"20231214", "12-15-2026", false},  // one day outside
      {"20261215", "12-15-2026", true},   // today's
      {"19930315", "12-15-2026", false},
      {"20231231", "01-01-2027", false},  // across a year end
      {"20240101", "01-01-2027", true},
      {"20240229", "03-01-2027", true},  // no February 29 in 2027: kept through March 1
      {"20240229", "03-02-2027", false},
      {"20240229", "02-28-2027", true},
      {"", "12-15-2026", false},  // a blank or unreadable date keeps nothing
      {"2023121", "12-15-2026", false},
      {"20231301", "12-15-2026", false},
      {"2023-1215", "12-15-2026", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WithinRetention(c.record_date, D(c.today)), c.kept) << c.record_date << " on " << c.today;
}

TEST(RecordRetention, KeepUntilNamesTheLastDay) {
  EXPECT_EQ(KeepUntil("20231215"), D("12-15-2026"));
  EXPECT_EQ(KeepUntil("20240229"), D("03-01-2027"));
  EXPECT_EQ(KeepUntil("20230228"), D("02-28-2026"));
  EXPECT_EQ(KeepUntil("20250228"), D("02-28-2028"));
  EXPECT_EQ(KeepUntil(""), kBadDay);
  EXPECT_EQ(KeepUntil("20230230"), kBadDay);
}

}  // namespace
}  // namespace kelvo
