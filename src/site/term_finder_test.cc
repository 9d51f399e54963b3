#include "site/term_finder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace areasearch {
namespace {

TEST(TermFinder, FindsWhatFindFinds) {
  // Random texts and patterns over a small alphabet, where borders and near misses abound.
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 40, 'a');
    for (char& c : text) c = static_cast<char>('a' + random() % 3);
    std::string pattern(1 + random() % 5, 'a');
    for (char& c : pattern) c = static_cast<char>('a' + random() % 3);
    const TermFinder finder(pattern);
    const std::string_view view = text;
    const std::size_t from = random() % (text.size() + 1);
    ASSERT_EQ(finder.Find(view, from), view.find(pattern, from)) << text << " " << pattern;
    std::vector<std::size_t> all;
    const std::size_t fresh = random() % (text.size() + 1);
    finder.ForEach(view, fresh, [&](std::size_t at) { all.push_back(at); });
    std::vector<std::size_t> expected;
    for (std::size_t at = view.find(pattern); at != std::string_view::npos;
         at = view.find(pattern, at + 1)) {
      if (at + pattern.size() > fresh) expected.push_back(at);
    }
    ASSERT_EQ(all, expected) << text << " " << pattern << " " << fresh;
  }
}

TEST(TermFinder, CaseBlindStreamTakesUpperCaseAsLower) {
  const TermFinder finder("abab");
  TermFinder::CaseBlindStream stream(finder);
  std::string ends;
  for (const char c : std::string_view("xABaBAbab")) ends.push_back(stream.Take(c) ? '1' : '0');
  EXPECT_EQ(ends, "000010101");
}

TEST(TermFinder, TakesAHostileTextInOnePass) {
  // "aaa…ab" in "aaa…a": a search that starts again after each failed try compares about
  // 2 * 10^10 bytes here; this one about two per byte of the text.
  const std::string pattern = std::string(9999, 'a') + "b";
  const std::string text(4000000, 'a');
  const TermFinder finder(pattern);
  EXPECT_EQ(finder.Find(text), std::string_view::npos);
  std::size_t count = 0;
  finder.ForEach(text, 0, [&](std::size_t) { ++count; });
  EXPECT_EQ(count, 0u);
}

TEST(TermFinder, HoldsCaseBlindWhatFindFindsInLowerCase) {
  // Texts long and short beside the vector width, of letters in both cases and bytes that
  // differ from them in the case bit only, against lower-case patterns.
  std::mt19937 random(13);
  static constexpr std::string_view kBytes = "abcAB@`";
  for (int round = 0; round < 5000; ++round) {
    std::string text(random() % 80, 'a');
    for (char& c : text) c = kBytes[random() % kBytes.size()];
    std::string pattern(1 + random() % 6, 'a');
    for (char& c : pattern) c = "abc`"[random() % 4];
    std::string lower = text;
    for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    EXPECT_EQ(TermFinder(pattern).HoldsCaseBlind(text), lower.find(pattern) != std::string::npos)
        << text << " " << pattern;
  }
}

TEST(TermFinder, HoldsThePairsOfItsPattern) {
  const TermFinder finder("abca");
  for (const std::string_view pair : {"ab", "bc", "ca"}) {
    EXPECT_TRUE(finder.HoldsPair(pair[0], pair[1])) << pair;
  }
  for (const std::string_view pair : {"aa", "ba", "ac", "AB", "cb"}) {
    EXPECT_FALSE(finder.HoldsPair(pair[0], pair[1])) << pair;
  }
  EXPECT_FALSE(TermFinder("a").HoldsPair('a', 'a'));
}

TEST(TermFinder, FindsCaseBlindWhereFindFindsInLowerCase) {
  // The first occurrence at or after a random start, in texts long and short beside the
  // vector width; an occurrence may start right at the start or end at the text's end.
  std::mt19937 random(17);
  static constexpr std::string_view kBytes = "abcAB@`";
  for (int round = 0; round < 5000; ++round) {
    std::string text(random() % 80, 'a');
    for (char& c : text) c = kBytes[random() % kBytes.size()];
    std::string pattern(1 + random() % 6, 'a');
    for (char& c : pattern) c = "abc`"[random() % 4];
    std::string lower = text;
    for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    const std::size_t from = random() % (text.size() + 2);
    EXPECT_EQ(TermFinder(pattern).FindCaseBlind(text, from), lower.find(pattern, from))
        << text << " " << pattern << " " << from;
  }
}

}  // namespace
}  // namespace areasearch
