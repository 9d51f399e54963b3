/*
 * Tests the row keys and the bounded keeper. ComesBefore is checked for each order with ties and
 * missing values. SortedRows is checked against a stable sort of every counted row over random
 * areas, keeps and windows. SortedName is checked against the whole fold of names whose fold grows
 * or shrinks.
 */
#include "site/sorted_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "webtext/fold.h"

namespace areasearch {
namespace {

// A test row holds only its area and its place in the order met, which the results are compared
// by.
struct Row {
  int area;
  std::uint64_t met;
};

TEST(SortedRows, OrdersEachWayWithTiesInTheOrderMet) {
  // The met arguments differ so ties are settled by them: recent (met 1) comes before recent_too
  // (met 3).
  const RowKey old = KeyOf(SortOrder::kNew, DayOf(1990, 1, 1), std::nullopt, "", 0);
  const RowKey recent = KeyOf(SortOrder::kNew, DayOf(2020, 1, 1), std::nullopt, "", 1);
  const RowKey undated = KeyOf(SortOrder::kNew, std::nullopt, std::nullopt, "", 2);
  const RowKey recent_too = KeyOf(SortOrder::kNew, DayOf(2020, 1, 1), std::nullopt, "", 3);
  EXPECT_TRUE(ComesBefore(SortOrder::kNew, recent, old));
  EXPECT_TRUE(ComesBefore(SortOrder::kNew, old, undated));
  EXPECT_TRUE(ComesBefore(SortOrder::kNew, recent, recent_too));
  EXPECT_FALSE(ComesBefore(SortOrder::kNew, recent_too, recent));
  EXPECT_TRUE(
      ComesBefore(SortOrder::kNew, KeyOf(SortOrder::kNew, DayOf(1, 1, 1), {}, "", 9), undated));

  const RowKey big = KeyOf(SortOrder::kSize, std::nullopt, 5000, "", 5);
  const RowKey small = KeyOf(SortOrder::kSize, std::nullopt, 5, "", 4);
  const RowKey unread = KeyOf(SortOrder::kSize, std::nullopt, std::nullopt, "", 0);
  EXPECT_TRUE(ComesBefore(SortOrder::kSize, big, small));
  EXPECT_TRUE(ComesBefore(SortOrder::kSize, small, unread));

  const RowKey a = KeyOf(SortOrder::kName, std::nullopt, std::nullopt, "a.zip", 3);
  const RowKey b = KeyOf(SortOrder::kName, std::nullopt, std::nullopt, "b.zip", 1);
  const RowKey e_acute = KeyOf(SortOrder::kName, std::nullopt, std::nullopt, "\xC3\xA9", 0);
  EXPECT_TRUE(ComesBefore(SortOrder::kName, a, b));
  EXPECT_TRUE(ComesBefore(SortOrder::kName, b, e_acute));  // code point order
}

// The keeper gives what a stable sort of every counted row gives, for every window, with
// areas passed over.
TEST(SortedRows, KeepsWhatAFullSortKeeps) {
  std::mt19937 random(29);
  for (int round = 0; round < 200; ++round) {
    // Rounds cycle through SortOrder values 1 to 3. Days and sizes of 0 to 7 and four one-letter
    // names make ties common, so the order met often decides.
    const auto order = static_cast<SortOrder>(1 + round % 3);
    const std::size_t keep = 1 + random() % 30;
    SortedRows<Row> sorted(order, keep);
    std::vector<std::pair<RowKey, Row>> every;
    std::uint64_t met = 0;
    const int areas = 1 + static_cast<int>(random() % 5);
    for (int area = 0; area < areas; ++area) {
      // About one area in four is passed over: its rows are staged, dropped by EndArea(false) and
      // left out of the expected list.
      const bool counted = random() % 4 != 0;
      const int rows = static_cast<int>(random() % 40);
      for (int r = 0; r < rows; ++r) {
        std::optional<Day> day;
        if (random() % 5 != 0) day = static_cast<Day>(random() % 8);
        std::optional<std::uint64_t> size;
        if (random() % 5 != 0) size = random() % 8;
        const RowKey key =
            KeyOf(order, day, size, std::string(1, static_cast<char>('a' + random() % 4)), met);
        const Row row{area, met++};
        if (counted) every.emplace_back(key, row);
        // Rows go through Wants first, as a caller's would, so a row it refuses must never be one
        // a full sort keeps.
        if (sorted.Wants(key)) sorted.Stage(key, row);
      }
      sorted.EndArea(counted);
    }
    std::stable_sort(every.begin(), every.end(), [&](const auto& x, const auto& y) {
      return ComesBefore(order, x.first, y.first);
    });
    // begin runs from 0 to keep, so an empty window is tried too.
    const std::size_t begin = random() % (keep + 1);
    const std::vector<Row> rows = sorted.Take(begin, keep);
    std::vector<std::uint64_t> got, wanted;
    for (const Row& row : rows) got.push_back(row.met);
    // The expected window stops at keep and at the number of counted rows, as Take does when fewer
    // are kept.
    for (std::size_t i = begin; i < keep && i < every.size(); ++i) {
      wanted.push_back(every[i].second.met);
    }
    ASSERT_EQ(got, wanted) << "round " << round;
  }
}

// A name sorts by the first kSortedNameBytes bytes of its whole fold, cut at a character
// boundary, however much the fold of the whole name would grow.
TEST(SortedName, TheFirstBytesOfTheWholeFold) {
  std::string expanding;
  for (int i = 0; i < 20000; ++i) expanding += "\xEF\xB7\xBA";  // U+FDFA, 18 characters folded
  std::string marks = "a";
  for (int i = 0; i < 5000; ++i) marks += "\xCC\x81";  // dropped after a Latin letter
  marks += "Zip";
  for (const std::string& name : {std::string("K\xC3\xB6ln.ZIP"), expanding, marks}) {
    std::string whole;
    webtext::FoldInto(name, whole);
    const std::string sorted = SortedName(name);
    EXPECT_LE(sorted.size(), kSortedNameBytes);
    EXPECT_EQ(whole.substr(0, sorted.size()), sorted);
    // The cut to a character boundary may lose only a few bytes below the smaller of the whole
    // fold's size and the limit.
    EXPECT_GE(sorted.size() + 4, whole.size() < kSortedNameBytes ? whole.size() : kSortedNameBytes);
  }
  // Over 10,000 bytes of input fold to four bytes, so the stream reads the name to its end while
  // the fold stays short.
  EXPECT_EQ(SortedName(marks), "azip");
}

}  // namespace
}  // namespace areasearch
