#include "search/description_search.h"

#include <gtest/gtest.h>

#include "support/text_lists.h"

namespace areasearch {
namespace {

using testing::TextListOf;

std::vector<std::string> Names(const TFileObjList& list) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < list.Count(); ++i) names.push_back(list.Object(i).Name);
  return names;
}

class FindMatchesTest : public ::testing::Test {
 protected:
  FindMatchesTest() {
    all_.Append("d/", "zip.zip", "1", "2", TextListOf({"archive in zip format"}));
    all_.Append("d/", "upper.zip", "1", "2", TextListOf({"ZIP archive", "and more ZIP"}));
    all_.Append("d/", "none.zip", "1", "2");
    all_.Append("d/", "empty.zip", "1", "2", TextListOf({""}));
    all_.Append("d/", "split.zip", "1", "2", TextListOf({"disk", "copy"}));
    all_.Append("d/", "copy.zip", "1", "2",
                TextListOf({"first", "a disk copy tool", "x", "DISK COPY"}));
    all_.Append("d/", "upper.zip", "1", "2", TextListOf({"[zip]"}));
  }

  std::vector<std::string> Find(std::string_view target) {
    TFileObjList found;
    std::string count = "unset";
    bool any = FindMatches(all_, found, target, count);
    EXPECT_EQ(any, found.Count() > 0) << target;
    EXPECT_EQ(count, std::to_string(found.Count())) << target;
    return Names(found);
  }

  TFileObjList all_;
};

using Names_ = std::vector<std::string>;

TEST_F(FindMatchesTest, SubstringOfOneLineIgnoringCaseOfAToZ) {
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

TEST_F(FindMatchesTest, CopyHoldsEveryLineAsStored) {
  TFileObjList found;
  std::string count;
  ASSERT_TRUE(FindMatches(all_, found, "COPY TOOL", count));
  EXPECT_EQ(count, "1");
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
  }
}

}  // namespace
}  // namespace areasearch
