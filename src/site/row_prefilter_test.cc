#include "site/row_prefilter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "site/matcher.h"
#include "site/row_text.h"

namespace areasearch {

using webtext::CodePage;

namespace {

// Whether the row of raw lines (an anchor line, then description lines) matches, by the
// definition: shown, folded, compared.
bool Matches(const std::vector<std::string>& lines, const std::vector<QueryTerm>& terms,
             CodePage page) {
  RowTextBuilder builder;
  RowText row;
  const std::string_view anchor = lines[0];
  const std::size_t quote = anchor.find('"');
  const std::size_t end = anchor.find('"', quote + 1);
  const std::string_view target = quote == std::string_view::npos || end == std::string_view::npos
                                      ? std::string_view()
                                      : anchor.substr(quote + 1, end - quote - 1);
  builder.StartRow(anchor, target, "", "", page, row);
  for (std::size_t i = 1; i < lines.size(); ++i) builder.AddDescriptionLine(lines[i], page, row);
  RowMatcher matcher(terms, SearchIn::kAll);
  return matcher.Matches(row);
}

bool MayMatch(const std::vector<std::string>& lines, const std::vector<QueryTerm>& terms,
              CodePage page) {
  const std::vector<std::string_view> views(lines.begin(), lines.end());
  return RowPrefilter(terms).MayMatch(views, page);
}

TEST(RowPrefilter, PassesOverRowsThatCannotMatch) {
  static const struct {
    const char* name;
    std::vector<std::string> lines;
    std::string_view q;
    bool may;
  } kCases[] = {
      {"no term in any line", {"<A HREF=\"a.zip\">a.zip</A>", "plain text"}, "zip doom", false},
      {"a term as it is", {"<A HREF=\"a.zip\">", "DOOM"}, "doom", true},
      {"a term across a tag", {"<A HREF=\"a.zip\">", "do<B>om</B>"}, "doom", true},
      {"a reference may be anything", {"<A HREF=\"a.zip\">", "d&#111;om"}, "doom", true},
      {"an escape in the name", {"<A HREF=\"d%6Fom.zip\">", ""}, "doom", true},
      {"a letter that folds to ASCII", {"<A HREF=\"a.zip\">", "d\xC3\xB6om"}, "doom", true},
      {"a mark that is dropped", {"<A HREF=\"a.zip\">", "do\xCC\x81om"}, "doom", true},
      {"letters that fold to no ASCII",
       {"<A HREF=\"a.zip\">", "\xEF\xB7\xBA \xD0\x96"},
       "zzz",
       false},
      {"a code page letter that folds to ASCII", {"<A HREF=\"a.zip\">", "d\x94om"}, "doom", true},
      {"a term with a blank is left to the matcher", {"<A HREF=\"a.zip\">", "x"}, "\"a b\"", true},
  };
  for (const auto& c : kCases) {
    const std::vector<QueryTerm> terms = SplitTerms(c.q);
    EXPECT_EQ(MayMatch(c.lines, terms, CodePage::kCp437), c.may) << c.name;
    if (!c.may) {
      EXPECT_FALSE(Matches(c.lines, terms, CodePage::kCp437)) << c.name;
    }
  }
}

TEST(RowPrefilter, NeverPassesOverARowThatMatches) {
  // Random rows of pieces that tags, references, marks, code pages and folding change,
  // against terms of ASCII letters: each row the definition matches must pass.
  static const std::string_view kPieces[] = {"a",
                                             "b",
                                             "A",
                                             " ",
                                             "<b>",
                                             "<",
                                             ">",
                                             "&amp;",
                                             "&#98;",
                                             "%62",
                                             "\xC3\xA1",
                                             "\xCC\x81",
                                             "\xEF\xBD\x81",
                                             "\xD0\x96",
                                             "\xE2\x80\x83",
                                             "\x81",
                                             "\xA0",
                                             "<br>",
                                             "\t",
                                             "\"",
                                             "/",
                                             "\xEF\xAC\x80"};
  std::mt19937 random(5);
  std::size_t matched = 0;
  std::size_t passed_over = 0;
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::string> lines(1 + random() % 3);
    for (std::string& line : lines) {
      const std::size_t length = random() % 8;
      for (std::size_t i = 0; i < length; ++i) line.append(kPieces[random() % std::size(kPieces)]);
    }
    std::string q;
    for (std::size_t i = 0, n = 1 + random() % 3; i < n; ++i) q.push_back("abAB"[random() % 4]);
    const std::vector<QueryTerm> terms = SplitTerms(q);
    const CodePage page = round % 2 == 0 ? CodePage::kWindows1252 : CodePage::kCp437;
    const bool matches = Matches(lines, terms, page);
    const bool may = MayMatch(lines, terms, page);
    matched += matches;
    passed_over += !may;
    if (matches) {
      ASSERT_TRUE(may) << q << " in " << lines[0] << (lines.size() > 1 ? "|" + lines[1] : "");
    }
  }
  // Both kinds of row occur.
  EXPECT_GT(matched, 1000u);
  EXPECT_GT(passed_over, 1000u);
}

}  // namespace
}  // namespace areasearch
