/*
 * Checks the candidate-term helpers on fixed inputs. It covers splitting UTF-8 by lead bytes,
 * character trigrams, quoted MATCH strings, and combining narrowings under AND and OR, including
 * the empty and early-return cases.
 */
#include "site/index/candidate_terms.h"

#include <gtest/gtest.h>

namespace areasearch::index {
namespace {

TEST(CandidateTerms, SplitsCharactersByTheirLeadBytes) {
  // The four characters take one, two, three and four bytes, so each branch of the size choice is
  // taken.
  const std::vector<std::string_view> characters =
      Characters("k\xC3\xB6\xE3\x81\x8C\xF0\x9F\x98\x80");
  ASSERT_EQ(characters.size(), 4u);
  EXPECT_EQ(characters[1], "\xC3\xB6");
  EXPECT_EQ(characters[2], "\xE3\x81\x8C");
  EXPECT_EQ(characters[3], "\xF0\x9F\x98\x80");
}

TEST(CandidateTerms, ATermHoldsATrigramAtEachCharacterButTheLastTwo) {
  EXPECT_EQ(TermGrams("editor"), (std::vector<std::string_view>{"edi", "dit", "ito", "tor"}));
  // "köln" is four characters in five bytes, so it gives two grams, each four bytes long.
  EXPECT_EQ(TermGrams("k\xC3\xB6ln"), (std::vector<std::string_view>{"k\xC3\xB6l", "\xC3\xB6ln"}));
  EXPECT_EQ(TermGrams("c++"), (std::vector<std::string_view>{"c++"}));
  EXPECT_TRUE(TermGrams("ab").empty());
  // Two characters in four bytes give no gram: the count is by characters, not bytes.
  EXPECT_TRUE(TermGrams("\xC3\xB6\xC3\xB6").empty());
}

TEST(CandidateTerms, AsksForTrigramsTogetherEachQuoted) {
  EXPECT_EQ(AllOfGrams({"edi", "tor"}).expression, "(\"edi\" AND \"tor\")");
  // Each quote inside a gram is doubled, and each gram is wrapped in quotes of its own.
  EXPECT_EQ(AllOfGrams({" \"h", "hi\""}).expression, "(\" \"\"h\" AND \"hi\"\"\")");
  EXPECT_EQ(AllOfGrams({}).kind, TermNarrowing::kEveryRow);
}

TEST(CandidateTerms, AShortTermIsAnyOfTheTrigramsItBegins) {
  EXPECT_EQ(ShortTermNarrowing({}).kind, TermNarrowing::kNoRow);
  // The grams pass through as given, in order, whatever their bytes.
  const TermNarrowing narrowing = ShortTermNarrowing({"gz\x01", "gzi"});
  EXPECT_EQ(narrowing.kind, TermNarrowing::kSome);
  EXPECT_EQ(narrowing.expression, "(\"gz\x01\" OR \"gzi\")");
}

TEST(CandidateTerms, TermsTogether) {
  const TermNarrowing every{TermNarrowing::kEveryRow, ""};
  const TermNarrowing none{TermNarrowing::kNoRow, ""};
  const TermNarrowing a{TermNarrowing::kSome, "(\"abc\")"};
  const TermNarrowing b{TermNarrowing::kSome, "(\"def\")"};
  // Under AND the every-row term drops out and the other two join without any added parentheses.
  EXPECT_EQ(Together({a, every, b}, false).expression, "(\"abc\") AND (\"def\")");
  EXPECT_EQ(Together({a, none, b}, false).kind, TermNarrowing::kNoRow);
  EXPECT_EQ(Together({every}, false).kind, TermNarrowing::kEveryRow);
  // An empty list keeps the starting kind: every row under AND.
  EXPECT_EQ(Together({}, false).kind, TermNarrowing::kEveryRow);
  // Any one term: one that cannot narrow lets every row through; one no row holds adds none.
  EXPECT_EQ(Together({a, none, b}, true).expression, "(\"abc\") OR (\"def\")");
  EXPECT_EQ(Together({a, every}, true).kind, TermNarrowing::kEveryRow);
  EXPECT_EQ(Together({none, none}, true).kind, TermNarrowing::kNoRow);
}

}  // namespace
}  // namespace areasearch::index
