#include "site/matcher.h"

#include <gtest/gtest.h>

namespace areasearch {
namespace {

RowText Row(std::string name, std::vector<std::string> description) {
  RowText row;
  row.name = std::move(name);
  row.description_count = description.size();
  row.description = std::move(description);
  return row;
}

TEST(RowMatcher, NeedsEveryTermInTheNameOrTheDescription) {
  const RowText row = Row("DOOM19S.ZIP", {"Doom shareware v1.9: id Software's", "K\xC3\xB6ln demo,",
                                          "don\xE2\x80\x99t forget to", "register!"});
  static const struct {
    const char* name;
    std::string_view q;
    SearchIn in;
    bool matches;
  } kCases[] = {
      {"a word of the name", "doom19s.zip", SearchIn::kAll, true},
      {"a word of the name, names only", "DOOM19S", SearchIn::kName, true},
      {"a word of the name, descriptions only", "doom19s", SearchIn::kDesc, false},
      {"two words of one row", "doom shareware", SearchIn::kAll, true},
      {"every term must be there", "doom quake", SearchIn::kAll, false},
      {"a word of the name and one of the description", "19s software", SearchIn::kAll, true},
      {"no term spans name and description", "\"zip doom\"", SearchIn::kAll, false},
      {"a phrase over two lines", "\"forget to register\"", SearchIn::kAll, true},
      {"phrase words in another order", "\"to forget\"", SearchIn::kAll, false},
      {"accents ignored", "KOLN", SearchIn::kDesc, true},
      {"typographic apostrophe", "don't", SearchIn::kAll, true},
      {"substring", "share", SearchIn::kAll, true},
      {"punctuation", "v1.9:", SearchIn::kAll, true},
      {"description words not in the name", "shareware", SearchIn::kName, false},
  };
  for (const auto& c : kCases) {
    const std::vector<QueryTerm> terms = SplitTerms(c.q);
    RowMatcher matcher(terms, c.in);
    EXPECT_EQ(matcher.Matches(row), c.matches) << c.name;
  }
}

TEST(RowMatcher, FoldsLinesThatAreNotTrimmedOrNotAscii) {
  static const struct {
    std::vector<std::string> description;
    std::string_view q;
    bool matches;
  } kCases[] = {
      {{"Doom  Shareware"}, "\"doom shareware\"", true},
      {{" Doom", "Shareware "}, "\"doom shareware\"", true},
      {{"Doom\tShareware"}, "\"doom shareware\"", true},
      {{"K\xC3\xB6ln", "DEMO"}, "\"koln demo\"", true},
      {{"Koln", "DEMO"}, "\"koln demo\"", true},
      {{"Koln", "DEMO"}, "\"koln  demo\"", true},
      {{"Koln", "DEMO"}, "\"kolndemo\"", false},
  };
  for (const auto& c : kCases) {
    const std::vector<QueryTerm> terms = SplitTerms(c.q);
    RowMatcher matcher(terms, SearchIn::kDesc);
    EXPECT_EQ(matcher.Matches(Row("x", c.description)), c.matches) << c.description[0];
  }
}

TEST(RowMatcher, WithoutTermsMatchesEveryRow) {
  const std::vector<QueryTerm> terms;
  RowMatcher matcher(terms, SearchIn::kAll);
  EXPECT_TRUE(matcher.Matches(Row("a", {})));
}

TEST(RowMatcher, KeepsStraßeAndSTRASSETogether) {
  const std::vector<QueryTerm> terms = SplitTerms(
      "Stra\xC3\x9F"
      "e");
  RowMatcher matcher(terms, SearchIn::kAll);
  EXPECT_TRUE(matcher.Matches(Row("x", {"HAUPTSTRASSE 1"})));
  EXPECT_FALSE(matcher.Matches(Row("x", {"STRASE"})));
}

TEST(RowMatcher, MarksWholeCharactersMergedAndCutAtLineEnds) {
  static const struct {
    const char* name;
    std::string_view q;
    std::vector<std::string> description;
    std::vector<std::vector<Mark>> marks;
  } kCases[] = {
      {"one word", "demo", {"a demo here"}, {{{2, 6}}}},
      {"every occurrence", "o", {"foo bo"}, {{{1, 3}, {5, 6}}}},
      {"overlapping terms merge", "abc bcd", {"xabcdx"}, {{{1, 5}}}},
      {"touching terms merge", "ab cd", {"abcd"}, {{{0, 4}}}},
      {"apart terms stay apart", "ab d", {"abcd"}, {{{0, 2}, {3, 4}}}},
      {"over a composed letter", "koln", {"K\xC3\xB6ln!"}, {{{0, 5}}}},
      {"a letter and its decomposed accent", "ko", {"Ko\xCC\x88ln"}, {{{0, 4}}}},
      {"half of a sharp s marks all of it", "s", {"\xC3\x9F"}, {{{0, 2}}}},
      {"a phrase cut at the line end",
       "\"forget to register\"",
       {"don't forget to", "register!"},
       {{{6, 15}}, {{0, 8}}}},
      {"no occurrence", "zip", {"a", "b"}, {{}, {}}},
  };
  for (const auto& c : kCases) {
    const std::vector<QueryTerm> terms = SplitTerms(c.q);
    RowMatcher matcher(terms, SearchIn::kDesc);
    RowMarks marks;
    matcher.MarkRow(Row("name", c.description), marks);
    EXPECT_TRUE(marks.name.empty()) << c.name;
    EXPECT_EQ(marks.description, c.marks) << c.name;
  }
}

TEST(RowMatcher, MarksTheNameAsInSays) {
  const std::vector<QueryTerm> terms = SplitTerms("demo");
  const RowText row = Row("Demo-Demo.zip", {"demo"});
  RowMarks marks;
  RowMatcher all(terms, SearchIn::kAll);
  all.MarkRow(row, marks);
  EXPECT_EQ(marks.name, (std::vector<Mark>{{0, 4}, {5, 9}}));
  EXPECT_EQ(marks.description, (std::vector<std::vector<Mark>>{{{0, 4}}}));
  RowMatcher names(terms, SearchIn::kName);
  names.MarkRow(row, marks);
  EXPECT_EQ(marks.name, (std::vector<Mark>{{0, 4}, {5, 9}}));
  EXPECT_EQ(marks.description, (std::vector<std::vector<Mark>>{{}}));
}

}  // namespace
}  // namespace areasearch
