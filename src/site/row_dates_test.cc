/*
 * Tests the date and size readers through their public functions. Date cells are read in each
 * order and printed back as "YYYY-MM-DD" or "none". Day counts are checked at fixed points and
 * over a round trip of four centuries. The tests also cover the order names and a table of size
 * cells, including saturation.
 */
#include "site/row_dates.h"

#include <gtest/gtest.h>

namespace areasearch {
namespace {

// Turns a failed read into "none" so that each case compares as one string.
std::string Read(std::string_view cell, DateOrder order) {
  const std::optional<Day> day = ReadDay(cell, order);
  return day ? DayText(*day) : "none";
}

// Covers each separator and order, the 79/80 year pivot, leap days, and cells that name no day.
TEST(RowDates, ReadsEachFormInEachOrder) {
  static const struct {
    std::string_view cell;
    DateOrder order;
    std::string_view day;  // "none" where the cell names no day
  } kCases[] = {
      {"1997-03-14", DateOrder::kYmd, "1997-03-14"},
      {"1997/3/4", DateOrder::kYmd, "1997-03-04"},
      {"97.03.14", DateOrder::kYmd, "1997-03-14"},
      {"03-14-97", DateOrder::kMdy, "1997-03-14"},
      {"3/14/1997", DateOrder::kMdy, "1997-03-14"},
      {"14.03.1997", DateOrder::kDmy, "1997-03-14"},
      {"1.2.03", DateOrder::kDmy, "2003-02-01"},
      {"14 Mar 1997", DateOrder::kYmd, "1997-03-14"},
      {"14 mar 1997", DateOrder::kMdy, "1997-03-14"},
      {"March 14, 1997", DateOrder::kDmy, "1997-03-14"},
      {"SEPTEMBER  9  79", DateOrder::kYmd, "2079-09-09"},
      {"1 Sep 80", DateOrder::kYmd, "1980-09-01"},
      {"29 Feb 2000", DateOrder::kYmd, "2000-02-29"},
      {"12-31-79", DateOrder::kMdy, "2079-12-31"},
      {"12-31-80", DateOrder::kMdy, "1980-12-31"},
      // No day: the wrong order, days that do not exist, other shapes.
      {"1997-03-14", DateOrder::kMdy, "none"},
      {"14.03.1997", DateOrder::kYmd, "none"},
      {"03-14-97", DateOrder::kDmy, "none"},
      {"1997-02-29", DateOrder::kYmd, "none"},
      {"1900-02-29", DateOrder::kYmd, "none"},
      {"1997-13-01", DateOrder::kYmd, "none"},
      {"1997-00-10", DateOrder::kYmd, "none"},
      {"1997-04-31", DateOrder::kYmd, "none"},
      {"0000-01-01", DateOrder::kYmd, "none"},
      {"1997-03/14", DateOrder::kYmd, "none"},
      {"1997-03-14 12:00", DateOrder::kYmd, "none"},
      {"997-03-14", DateOrder::kYmd, "none"},
      {"1997-003-14", DateOrder::kYmd, "none"},
      {"1997-03-", DateOrder::kYmd, "none"},
      {"1997 03 14", DateOrder::kYmd, "none"},
      {"31 Feb 1997", DateOrder::kYmd, "none"},
      {"14 Ma 1997", DateOrder::kYmd, "none"},
      {"14 Marc 1997", DateOrder::kYmd, "none"},
      {"1997 Mar 14", DateOrder::kYmd, "none"},
      {"Mar 14 1997 x", DateOrder::kYmd, "none"},
      {"14, Mar 1997", DateOrder::kYmd, "none"},
      {"", DateOrder::kYmd, "none"},
      {"unknown", DateOrder::kYmd, "none"},
  };
  for (const auto& c : kCases) {
    // The failure message names the cell and the order it was read in.
    EXPECT_EQ(Read(c.cell, c.order), c.day) << c.cell << " as " << DateOrderName(c.order);
  }
}

TEST(RowDates, CountsDaysFromTheEpoch) {
  EXPECT_EQ(DayOf(1970, 1, 1), 0);
  EXPECT_EQ(DayOf(1969, 12, 31), -1);
  // 2000-03-01 starts a March-based year just after a leap day that a 400-year rule keeps.
  EXPECT_EQ(DayOf(2000, 3, 1), 11017);
  EXPECT_EQ(DayText(-1), "1969-12-31");
  // Both ends of the accepted year range print with four digits.
  EXPECT_EQ(DayText(*DayOf(9999, 12, 31)), "9999-12-31");
  EXPECT_EQ(DayText(*DayOf(1, 1, 1)), "0001-01-01");
  EXPECT_EQ(DayOfUnixTime(0), 0);
  // The last second of a day still belongs to it; a negative second belongs to the day before.
  EXPECT_EQ(DayOfUnixTime(86399), 0);
  EXPECT_EQ(DayOfUnixTime(86400), 1);
  EXPECT_EQ(DayOfUnixTime(-1), -1);
  // Every day of four centuries comes back as it went in.
  for (Day day = *DayOf(1900, 1, 1); day <= *DayOf(2300, 12, 31); ++day) {
    // Each printed day must read back in ymd order to the same count. The range covers the
    // non-leap years 2100 and 2200.
    const std::string text = DayText(day);
    const std::optional<Day> back = ReadDay(text, DateOrder::kYmd);
    ASSERT_TRUE(back) << text;
    ASSERT_EQ(*back, day) << text;
  }
}

TEST(RowDates, NamesTheOrders) {
  EXPECT_EQ(DateOrderNamed("ymd"), DateOrder::kYmd);
  EXPECT_EQ(DateOrderNamed("mdy"), DateOrder::kMdy);
  EXPECT_EQ(DateOrderNamed("dmy"), DateOrder::kDmy);
  // Letter case matters in the names.
  EXPECT_EQ(DateOrderNamed("DMY"), std::nullopt);
  EXPECT_EQ(DateOrderNamed(""), std::nullopt);
}

// Covers units in each case with and without a blank, fractions rounded down, overflow held at
// 2^64 - 1, and rejected shapes.
TEST(RowDates, ReadsSizes) {
  static const struct {
    std::string_view cell;
    std::optional<std::uint64_t> bytes;
  } kCases[] = {
      {"0", 0},
      {"123456", 123456},
      {"1K", 1024},
      {"1 kb", 1024},
      {"1.5M", 1572864},
      {"1.5 MB", 1572864},
      {"2g", 2147483648ull},
      {"0.001K", 1},
      {"18446744073709551615", 18446744073709551615ull},
      {"99999999999999999999", 18446744073709551615ull},
      {"99999999999999 GB", 18446744073709551615ull},
      {"1.", std::nullopt},
      {".5K", std::nullopt},
      {"1  K", std::nullopt},
      {"1 T", std::nullopt},
      {"1 KiB", std::nullopt},
      {"1,024", std::nullopt},
      {"", std::nullopt},
      {"big", std::nullopt},
  };
  for (const auto& c : kCases) EXPECT_EQ(ReadByteSize(c.cell), c.bytes) << c.cell;
}

}  // namespace
}  // namespace areasearch
