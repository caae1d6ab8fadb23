/*
 * Checks the calendar's day numbering and the small text helpers against fixed tables: day 1 is
 * 01-01-1980, and valid days run from -29219 to 31368.
 */
#include <gtest/gtest.h>

#include "core/calendar.h"
#include "core/text.h"

namespace kelvo {
namespace {

TEST(DayToText, EdgesOfTheValidRange) {
  // Days outside that range print as ten percent signs, and -29160 shows that 1900 gets a February
  // 29.
  const std::pair<int, const char*> cases[] = {
      {1, "01-01-1980"},      {0, "12-31-1979"},  {31368, "11-17-2065"}, {31369, "%%%%%%%%%%"},  {-29219, "01-01-1900"},
      {-29220, "%%%%%%%%%%"}, {60, "02-29-1980"}, {61, "03-01-1980"},    {-29160, "02-29-1900"}, {4750, "01-01-1993"},
  };
  for (auto [day, text] : cases) EXPECT_EQ(DayToText(day), text) << day;
  EXPECT_EQ(DayToTextDMY(60), "29-02-1980");
}

TEST(TextToDay, AcceptsAndRefuses) {
  // The separator may be a dash, slash or dot, or there may be none, and two-digit years are
  // accepted. One-digit fields are refused, and February 31 rolls over to March 3.
  const std::pair<const char*, int> cases[] = {
      {"01-01-1980", 1},       {"12/31/1979", 0},       {"02/29/1900", -29160},
      {"01011980", 1},         {"01.01.80", 1},         {"11-17-2065", 31368},
      {"13/01/90", kBadDay},   {"01/01/1899", kBadDay}, {"1/5/93", kBadDay},
      {"00-10-1990", kBadDay}, {"01-32-1990", kBadDay}, {"", kBadDay},
      {"ab-cd-efgh", kBadDay}, {"01-01-2066", kBadDay}, {"02-31-1990", TextToDay("03-03-1990")},
  };
  for (auto [text, day] : cases) EXPECT_EQ(TextToDay(text), day) << text;
}

TEST(TextToDay, RoundTripsEveryValidDay) {
  // Walks all 60,588 valid days in both month-first and day-first forms.
  for (int day = kFirstDay; day <= kLastDay; ++day) {
    ASSERT_EQ(TextToDay(DayToText(day)), day) << day;
    ASSERT_EQ(TextToDayDMY(DayToTextDMY(day)), day) << day;
  }
}

TEST(TextToDayDMY, SwapsDayAndMonth) {
  EXPECT_EQ(TextToDayDMY("29-02-1980"), 60);
  EXPECT_EQ(TextToDayDMY("29021980"), 60);
  EXPECT_EQ(TextToDayDMY(""), kBadDay);
  EXPECT_EQ(TextToDayDMY("29-02-1980 "), kBadDay);  // longer than 10
}

TEST(TextRoutines, Table) {
  EXPECT_EQ(ParseInteger("  -42abc"), -42);
  EXPECT_EQ(ParseInteger("+7"), 7);
  EXPECT_EQ(ParseInteger("x1"), 0);
  EXPECT_EQ(ProperCase("john smith jr"), "John Smith Jr");
  EXPECT_EQ(ProperCase("mcDonald"), "McDonald");
  EXPECT_EQ(FirstCharCode(""), -1);
  EXPECT_EQ(FirstCharCode("A"), 65);
  // The embedded NUL counts as blank, the same as spaces.
  EXPECT_TRUE(IsBlank(std::string("  \0 ", 4)));
  EXPECT_TRUE(IsBlank(""));
  EXPECT_FALSE(IsBlank(" x"));
}

}  // namespace
}  // namespace kelvo
