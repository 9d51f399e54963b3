#include "search/description_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>

#include "catalogue/listing_reader.h"
#include "support/fake_platform.h"
#include "support/listing_model.h"
#include "support/opened_listing.h"
#include "support/random_listing.h"
#include "support/search_model.h"
#include "support/text_lists.h"
#include "text/line_block.h"
#include "text/text.h"

namespace areasearch {
namespace {

using testing::LoadPage;
using testing::SearchPage;

using testing::ModelMatches;
using testing::SearchDescriptions;
using testing::TextListOf;

std::vector<std::string> Names(const TFileObjList& list) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < list.Count(); ++i) names.emplace_back(list.Object(i).Name);
  return names;
}

void ExpectSameEntries(const TFileObjList& got, const TFileObjList& expected) {
  ASSERT_EQ(got.Count(), expected.Count());
  for (std::size_t i = 0; i < got.Count(); ++i) {
    const TFileObj& a = got.Object(i);
    const TFileObj& b = expected.Object(i);
    EXPECT_EQ(std::tie(a.LinkDir, a.Name, a.Date, a.Size),
              std::tie(b.LinkDir, b.Name, b.Date, b.Size));
    EXPECT_EQ(a.Desc.Bytes(), b.Desc.Bytes()) << b.Name;
    EXPECT_EQ(a.Desc.Count(), b.Desc.Count()) << b.Name;
  }
}

constexpr VectorLevel kLevels[] = {VectorLevel::kPortable, VectorLevel::kSse2, VectorLevel::kAvx2};

class SearchDescriptionsTest : public ::testing::Test {
 protected:
  SearchDescriptionsTest() {
    all_.Append("d/", "zip.zip", "1", "2", TextListOf({"archive in zip format"}));
    all_.Append("d/", "upper.zip", "1", "2", TextListOf({"ZIP archive", "and more ZIP"}));
    all_.Append("d/", "none.zip", "1", "2");
    all_.Append("d/", "empty.zip", "1", "2", TextListOf({""}));
    all_.Append("d/", "split.zip", "1", "2", TextListOf({"disk", "copy"}));
    all_.Append("d/", "copy.zip", "1", "2",
                TextListOf({"first", "a disk copy tool", "x", "DISK COPY"}));
    all_.Append("d/", "upper.zip", "1", "2", TextListOf({"[zip]"}));
  }

  // The model's answer, which the matcher must give entry by entry, each
  // way it can look.
  std::vector<std::string> Find(std::string_view target) {
    TFileObjList found;
    SearchDescriptions(&all_, found, target);
    const DescriptionMatcher matcher(target);
    for (std::size_t i = 0; i < all_.Count(); ++i) {
      for (auto level : kLevels) {
        if (!VectorLevelAvailable(level)) continue;
        EXPECT_EQ(matcher.HoldsAt(level, all_.Object(i).Desc),
                  ModelMatches(all_.Object(i), target))
            << target << " in " << all_.Object(i).Name;
      }
    }
    return Names(found);
  }

  TFileObjList all_;
};

using Names_ = std::vector<std::string>;

TEST_F(SearchDescriptionsTest, SubstringOfOneLineIgnoringCaseOfAToZ) {
  EXPECT_EQ(Find("ZIP"), (Names_{"zip.zip", "upper.zip", "upper.zip"}));
  EXPECT_EQ(Find("zip archive"), (Names_{"upper.zip"}));
  EXPECT_EQ(Find("Disk Copy"), (Names_{"copy.zip"}));
  EXPECT_EQ(Find("format "), (Names_{}));   // no trailing blanks in lines
  EXPECT_EQ(Find("diskcopy"), (Names_{}));  // never across lines
  EXPECT_EQ(Find(""), (Names_{}));
  EXPECT_EQ(Find("a very long target that is longer than every line"), (Names_{}));
  EXPECT_EQ(Find("[ZIP]"), (Names_{"upper.zip"}));
  EXPECT_EQ(Find("{zip}"), (Names_{}));  // "{" is no lower-case "["
}

TEST_F(SearchDescriptionsTest, CopyHoldsEveryLineAsStored) {
  TFileObjList found;
  SearchDescriptions(&all_, found, "COPY TOOL");
  ASSERT_EQ(found.Count(), 1u);
  const TFileObj& copy = found.Object(0);
  ASSERT_EQ(copy.Desc.Count(), 4u);
  EXPECT_EQ(copy.Desc.Text(0), "first");
  EXPECT_EQ(copy.Desc.Text(3), "DISK COPY");
  all_.Release();
  EXPECT_EQ(copy.Desc.Text(1), "a disk copy tool");
  EXPECT_EQ(copy.LinkDir, "d/");
}

TEST(SearchDescriptions, AppendsWithoutClearingAndIgnoresAMissingList) {
  TFileObjList all, found;
  all.Append("d/", "a", "1", "2", TextListOf({"match"}));
  SearchDescriptions(nullptr, found, "match");
  EXPECT_EQ(found.Count(), 0u);
  SearchDescriptions(&all, found, "MATCH");
  SearchDescriptions(&all, found, "match");
  EXPECT_EQ(found.Count(), 2u);
}

TEST(SearchDescriptions, HighBytesAreComparedExactly) {
  TFileObjList all, found;
  all.Append("d/", "a", "1", "2", TextListOf({"\xe4\xc4"}));
  SearchDescriptions(&all, found, "\xc4");
  SearchDescriptions(&all, found, "\xe4\xe4");
  EXPECT_EQ(Names(found), (std::vector<std::string>{"a"}));
}

// A text that runs from one line into the next, empty lines between them
// included, is no match; a real match after such a one still counts.
TEST(SearchDescriptions, MatchesStayWithinOneLine) {
  static const struct {
    std::vector<std::string> lines;
    bool matches;
  } kCases[] = {
      {{"xab", "c"}, false},
      {{"xab", "", "", "cx"}, false},
      {{"ab", "", "cab", "abc"}, true},
      {{"ab", "cABC"}, true},
      {{"", "abc"}, true},
      {{"abc", ""}, true},
      {{"a", "b", "c", "ab"}, false},
  };
  for (const auto& c : kCases) {
    TTextList lines;
    for (const std::string& line : c.lines) lines.Append(line);
    TFileObjList all, found;
    all.Append("d/", "a", "1", "2", std::move(lines));
    SearchDescriptions(&all, found, "abc");
    EXPECT_EQ(found.Count(), c.matches ? 1u : 0u) << ::testing::PrintToString(c.lines);
    const DescriptionMatcher matcher("abc");
    for (auto level : kLevels) {
      if (!VectorLevelAvailable(level)) continue;
      EXPECT_EQ(matcher.HoldsAt(level, all.Object(0).Desc), c.matches)
          << ::testing::PrintToString(c.lines);
    }
  }
}

// Against the plain definition, on many small descriptions over a few bytes
// (so that near misses, repeats and matches across lines are frequent): a
// description matches when TextFind finds the target in one of its lowered
// lines.
TEST(DescriptionMatcher, AgreesWithFindingTheTargetInEachLoweredLine) {
  static constexpr char kBytes[] = {'a', 'A', 'b', 'z', ' ', '\xc1', '\t'};
  std::uint32_t state = 12345;
  auto next = [&state](std::uint32_t below) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % below;
  };
  // The same page in a reader's block, marked with each target's probe.
  LineBlock block;
  block.Reserve(64);
  for (int round = 0; round < 40000; ++round) {
    TTextList desc;
    // The same lines as read and trimmed: with blanks or control bytes around
    // them that trimming removed, one after the other with line ends between
    // them.
    std::string page;
    std::vector<std::size_t> starts;
    const std::uint32_t lines = next(5);
    for (std::uint32_t l = 0; l < lines; ++l) {
      std::string line;
      for (std::uint32_t n = next(7); n > 0; --n) line += kBytes[next(sizeof kBytes)];
      desc.Append(TextTrim(line));
      starts.push_back(page.size());
      page += line;
      page += "\r\n";
    }
    std::vector<std::string_view> as_read;
    for (std::size_t l = 0; l < starts.size(); ++l) {
      const std::size_t end = l + 1 < starts.size() ? starts[l + 1] - 2 : page.size() - 2;
      as_read.push_back(TextTrim(std::string_view(page).substr(starts[l], end - starts[l])));
    }
    std::string target;
    for (std::uint32_t n = next(5); n > 0; --n) target += kBytes[next(sizeof kBytes)];
    bool expected = false;
    for (std::size_t l = 0; l < desc.Count(); ++l) {
      expected = expected || TextFind(TextLower(target), TextLower(desc.Text(l))) > 0;
    }
    DescriptionMatcher matcher(target);
    std::memcpy(block.room(), page.data(), page.size());
    block.Take(page.size(), matcher.Probe());
    std::vector<std::string_view> in_block;
    for (std::string_view line : as_read) {
      in_block.emplace_back(block.data() + (line.data() - page.data()), line.size());
    }
    ASSERT_EQ(matcher.HoldsInMarkedLines(block, in_block), expected)
        << ::testing::PrintToString(target) << " in " << ::testing::PrintToString(page);
    ASSERT_EQ(matcher.Holds(desc), expected)
        << ::testing::PrintToString(target) << " in " << ::testing::PrintToString(desc.Bytes());
    for (auto level : kLevels) {
      if (!VectorLevelAvailable(level)) continue;
      ASSERT_EQ(matcher.HoldsAt(level, desc), expected)
          << ::testing::PrintToString(target) << " in " << ::testing::PrintToString(desc.Bytes());
      ASSERT_EQ(matcher.HoldsInLinesAsReadAt(level, as_read), expected)
          << ::testing::PrintToString(target) << " in " << ::testing::PrintToString(page);
    }
  }
}

// Searching a page as it is read keeps exactly what loading it whole and then
// searching the entries keeps, and counts every row, matching or not.
TEST(SearchListing, KeepsWhatASearchOfTheLoadedPageFinds) {
  const std::string page =
      "<TABLE>\r\n"
      "<A HREF=\"d/one.zip\">\r\n<TD>1\r\n<TD>10\r\n<TD ALIGN=LEFT>\r\n"
      "A <B>Zip</B> tool\r\nsecond line\r\n<TR>\r\n"
      "<A HREF=\"d/two.zip\">\r\n<TD>2\r\n<TD>20\r\n<TD>\r\n"
      "<A HREF=\"d/three.zip\">\r\n<TD>3\r\n<TD>30\r\n<TD ALIGN=LEFT>\r\n"
      "zip\r\n<TR>\r\n"
      "<A HREF=\"d/four.zip\">\r\n<TD>4\r\n<TD>40\r\n<TD ALIGN=LEFT>\r\n"
      "nothing here\r\n<TR>\r\n";
  for (std::string_view target : {"ZIP", "second", "here", "absent", ""}) {
    FakePlatform platform;
    platform.files["page"].content = page;
    AccessPolicy policy(platform);
    TextIo io(policy);
    TFileObjList all, expected, found;
    ASSERT_TRUE(LoadPage(policy, io, all, "page") > 0);
    SearchDescriptions(&all, expected, target);
    EXPECT_EQ(SearchPage(policy, io, "page", target, found), 4u) << target;
    EXPECT_EQ(io.PendingErrorForTesting(), 0);
    ExpectSameEntries(found, expected);
  }
}

// Watches every line: the reader then also tells an observer of each line,
// which must change nothing that is read.
class LineByLine final : public ListingObserver {
 public:
  void LineRead(std::size_t, ListingLineRole, std::string_view) override {}
};

// Reading a page one line at a time or many lines at a time gives the rows of
// the plain model reader, wherever the reads cut the page; and leaving out
// the rows that cannot hold the target keeps what searching every row keeps.
TEST(SearchListing, AgreesWithReadingLineByLineOnRandomPages) {
  std::uint32_t state = 2026;
  auto next = [&state](std::uint32_t below) {
    state = state * 1103515245u + 12345u;
    return ((state >> 8) & 0xffffffu) % below;
  };
  const std::string_view targets[] = {"zip",       "ZIP ",  " zip",    "quixotic", "q",
                                      "uix",       "caf",   "caf\xe9", "<B>",      "zipzip",
                                      "p archive", "w zip", "\n",      "f1"};
  for (int round = 0; round < 40; ++round) {
    FakePlatform platform;
    platform.files["page"].content = testing::RandomPage(next);
    platform.max_read = next(2) == 0 ? 0 : 1 + next(70000);
    SCOPED_TRACE("round " + std::to_string(round) + ", reads of at most " +
                 std::to_string(platform.max_read));
    AccessPolicy policy(platform);
    TextIo io(policy);
    TFileObjList modelled, all, all_in_bulk;
    testing::ModelListing(platform.files["page"].content, modelled);
    LineByLine line_by_line;
    LoadPage(policy, io, all, "page", &line_by_line);
    LoadPage(policy, io, all_in_bulk, "page");
    ExpectSameEntries(all, modelled);
    ExpectSameEntries(all_in_bulk, modelled);
    for (std::string_view target : targets) {
      SCOPED_TRACE(target);
      TFileObjList expected, found;
      SearchDescriptions(&all, expected, target);
      EXPECT_EQ(SearchPage(policy, io, "page", target, found), all.Count());
      ExpectSameEntries(found, expected);
    }
    EXPECT_EQ(io.PendingErrorForTesting(), 0);
  }
}

TEST(SearchListing, APageWithoutRowsGivesNone) {
  FakePlatform platform;
  platform.files["page"].content = "<TABLE>\r\nno rows\r\n";
  AccessPolicy policy(platform);
  TextIo io(policy);
  TFileObjList found;
  EXPECT_EQ(SearchPage(policy, io, "page", "rows", found), 0u);
  EXPECT_EQ(SearchPage(policy, io, "missing", "rows", found), 0u);
  EXPECT_EQ(found.Count(), 0u);
}

}  // namespace
}  // namespace areasearch
