/*
 * Tests RowMatcher, which decides whether a row's name and description lines hold every query term
 * and marks where the terms occur, using terms built by SplitTerms. Case tables check the matching
 * rules (name versus description, phrases across line breaks, folding of case, accents and blanks)
 * and the byte ranges MarkRow gives each line. Two reference functions restate the rules on whole
 * folded texts, with lines joined by one blank. A seeded random test compares the matcher with
 * them on long mixed rows. The last two tests cover a description whose folded form is many times
 * its size and a query of forty terms.
 */
#include "site/matcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace areasearch {

using webtext::FoldedText;
using webtext::FoldInto;
using webtext::FoldWithSources;

namespace {

// Sets description_count to the number of lines, so every line counts; the size is read before the
// move, which leaves `description` unspecified.
RowText Row(std::string name, std::vector<std::string> description) {
  RowText row;
  row.name = std::move(name);
  row.description_count = description.size();
  row.description = std::move(description);
  return row;
}

TEST(RowMatcher, NeedsEveryTermInTheNameOrTheDescription) {
  // The cases below depend on these exact words, for example "forget to" ending one line and
  // "register!" starting the next.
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
  // Each case splits its own query and builds a matcher for its SearchIn, so cases share only the
  // row; `c.name` labels a failure.
  for (const auto& c : kCases) {
    const std::vector<QueryTerm> terms = SplitTerms(c.q);
    RowMatcher matcher(terms, c.in);
    EXPECT_EQ(matcher.Matches(row), c.matches) << c.name;
  }
}

// Runs of blanks, tabs, blanks at line ends and the break between lines each come down to one
// blank, so a two-word phrase matches across any of them; the break still separates words, so
// "kolndemo" does not match.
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
    // Every row is named "x", so under kDesc only the description can match.
    EXPECT_EQ(matcher.Matches(Row("x", c.description)), c.matches) << c.description[0];
  }
}

// With no terms there is nothing left to be missing, so even a row with no description lines
// matches.
TEST(RowMatcher, WithoutTermsMatchesEveryRow) {
  const std::vector<QueryTerm> terms;
  RowMatcher matcher(terms, SearchIn::kAll);
  EXPECT_TRUE(matcher.Matches(Row("a", {})));
}

// The query folds to "strasse", as SplitTerms' tests show, so it occurs as a substring of the
// upper-case street line but not in the shorter spelling.
TEST(RowMatcher, KeepsStraßeAndSTRASSETogether) {
  const std::vector<QueryTerm> terms = SplitTerms(
      "Stra\xC3\x9F"
      "e");
  RowMatcher matcher(terms, SearchIn::kAll);
  EXPECT_TRUE(matcher.Matches(Row("x", {"HAUPTSTRASSE 1"})));
  EXPECT_FALSE(matcher.Matches(Row("x", {"STRASE"})));
}

// Marks are half-open byte ranges of each line's source; a mark widens to whole characters and
// joins marks that overlap or touch ("ab" and "cd" in "abcd" give [0,4), "ab" and "d" give [0,2)
// and [3,4)); a phrase over a line break gives one mark per line, here [6,15) and [0,8).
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
    // With kDesc the name must stay unmarked.
    EXPECT_TRUE(marks.name.empty()) << c.name;
    EXPECT_EQ(marks.description, c.marks) << c.name;
  }
}

// The same RowMarks goes to both calls, so MarkRow has to replace the first call's marks: under
// kName the description ends as one empty list for its one line, while the name keeps both
// occurrences.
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

// The definition, on whole folded texts: the terms' marks in the join of `lines`, in source
// positions of the join, merged.
std::vector<Mark> MarksByDefinition(const std::vector<std::string>& lines,
                                    const std::vector<QueryTerm>& terms) {
  // Joining with one blank is the gap a phrase may cross; a position in `joined` is the line
  // offset plus the lengths of the earlier lines and one byte per break.
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) joined += (i == 0 ? "" : " ") + lines[i];
  FoldedText folded;
  FoldWithSources(joined, folded);
  std::vector<Mark> found;
  const std::string_view text = folded.text;
  for (const QueryTerm& term : terms) {
    // Searching again from at + 1 finds overlapping occurrences too, such as both "o" in "foo".
    for (std::size_t at = text.find(term.folded); at != std::string_view::npos;
         at = text.find(term.folded, at + 1)) {
      // The first and last folded bytes are mapped back to their source characters; min and max
      // cover both whole, so a term that covers only some of the bytes one character folds to
      // still marks that whole character.
      const std::size_t last = at + term.folded.size() - 1;
      found.push_back({std::min(folded.source_begin[at], folded.source_begin[last]),
                       std::max(folded.source_end[at], folded.source_end[last])});
    }
  }
  // Sorting by start lets one pass merge; `<=` also joins marks that only touch.
  std::sort(found.begin(), found.end(),
            [](const Mark& a, const Mark& b) { return a.begin < b.begin; });
  std::vector<Mark> merged;
  for (const Mark& mark : found) {
    if (!merged.empty() && mark.begin <= merged.back().end) {
      merged.back().end = std::max(merged.back().end, mark.end);
    } else {
      merged.push_back(mark);
    }
  }
  return merged;
}

// Every term must be a substring of the folded name or of the folded join of the counted
// description lines; no term spans the two, and no SearchIn is consulted.
bool MatchesByDefinition(const RowText& row, const std::vector<QueryTerm>& terms) {
  std::string name;
  FoldInto(row.name, name);
  std::string joined;
  for (std::size_t i = 0; i < row.description_count; ++i) {
    joined += (i == 0 ? "" : " ") + row.description[i];
  }
  std::string description;
  FoldInto(joined, description);
  for (const QueryTerm& term : terms) {
    if (name.find(term.folded) == std::string::npos &&
        description.find(term.folded) == std::string::npos) {
      return false;
    }
  }
  return true;
}

TEST(RowMatcher, AgreesWithTheDefinitionOnLongAndMixedRows) {
  // Rows long enough to be folded in many pieces, of letters that fold in every way; the
  // terms are cut from the rows' own folded text, so that most of them occur.
  const std::string_view kinds[] = {
      "Stra\xC3\x9F"
      "e ",
      "K\xC3\xB6ln ",
      "\xED\x95\x9C",
      "zip ",
      "\xEF\xB7\xBA",
      "Ko\xCC\x88",
      "\xC2\xA0x",
      "ab",
      "\xD0\xB6\xCC\x81\xCC\x96"};
  // The fixed seed makes every run the same; rounds 0, 4, ..., 36 (ten of forty) build lines of
  // 30000 pieces, the rest 1 to 30 pieces, and a row has 1 to 3 lines.
  std::mt19937 random(11);
  for (int round = 0; round < 40; ++round) {
    std::vector<std::string> lines(1 + random() % 3);
    const std::size_t length = round % 4 == 0 ? 30000 : 1 + random() % 30;
    for (std::string& line : lines) {
      // All nine kinds are drawn, and a trailing blank is dropped so no line ends in one.
      for (std::size_t i = 0; i < length; ++i) line.append(kinds[random() % 9]);
      if (line.back() == ' ') line.pop_back();
    }
    std::string folded;
    FoldInto(lines[random() % lines.size()], folded);
    std::string q;
    for (int t = 0; t < 2; ++t) {
      // Each of the two terms takes up to 12 bytes of one line's folded text from a random byte;
      // blanks and quotes become 'x', so each stays a single quoted phrase.
      const std::size_t at = random() % folded.size();
      std::string term = folded.substr(at, 1 + random() % 12);
      for (char& c : term)
        if (c == ' ' || c == '"') c = 'x';
      q += "\"" + term + "\" ";
    }
    const std::vector<QueryTerm> terms = SplitTerms(q);
    // A round whose terms all fold away is skipped.
    if (terms.empty()) continue;
    const RowText row = Row("name", lines);
    RowMatcher matcher(terms, SearchIn::kDesc);
    ASSERT_EQ(matcher.Matches(row), MatchesByDefinition(row, terms)) << q;
    RowMarks marks;
    matcher.MarkRow(row, marks);
    // The marks of each line, put back into positions of the join.
    std::vector<Mark> joined;
    std::size_t base = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      for (const Mark& mark : marks.description[i]) {
        // A mark starting a line is glued to the previous one when that one ends at the previous
        // line's end, covering the blank between; with a first line of 3 bytes, base is 4, and
        // {2,3} then {0,2} becomes {2,6}.
        if (!joined.empty() && joined.back().end + 1 >= base + mark.begin &&
            joined.back().end == base - 1) {
          joined.back().end = base + mark.end;
        } else {
          joined.push_back({base + mark.begin, base + mark.end});
        }
      }
      // The next line starts after this line and its one-byte blank in the join.
      base += lines[i].size() + 1;
    }
    std::vector<Mark> expected = MarksByDefinition(lines, terms);
    // A mark that ends in the blank between lines is cut there.
    for (Mark& mark : expected) {
      std::size_t line_end = 0;
      for (const std::string& line : lines) {
        line_end += line.size();
        // `line_end` is the join position just past this line; a mark ending one byte later
        // includes the blank and is cut back to the line end.
        if (mark.end == line_end + 1) mark.end = line_end;
        line_end += 1;
      }
    }
    ASSERT_EQ(joined, expected) << q;
  }
}

// The absent term forces a scan of the whole folded description; the second matcher's term is the
// repeated character itself and is found.
TEST(RowMatcher, MatchesAHostileDescriptionInBoundedRoom) {
  // A description of 1.2 MB of U+FDFA folds to 13 MB; the term is not there.
  std::string line;
  for (int i = 0; i < 400000; ++i) line.append("\xEF\xB7\xBA");
  const std::vector<QueryTerm> terms = SplitTerms("zzz");
  RowMatcher matcher(terms, SearchIn::kAll);
  EXPECT_FALSE(matcher.Matches(Row("name", {line})));
  const std::vector<QueryTerm> found = SplitTerms("\xEF\xB7\xBA");
  RowMatcher other(found, SearchIn::kAll);
  EXPECT_TRUE(other.Matches(Row("name", {line})));
}

TEST(RowMatcher, TakesAnyNumberOfTerms) {
  // The request allows 16; the matcher itself has no bound.
  std::string q;
  // Forty distinct words, "w0" to "w39", each followed by a blank.
  for (int i = 0; i < 40; ++i) q.append("w").append(std::to_string(i)).append(" ");
  const std::vector<QueryTerm> terms = SplitTerms(q);
  ASSERT_EQ(terms.size(), 40u);
  RowMatcher matcher(terms, SearchIn::kAll);
  EXPECT_TRUE(matcher.Matches(Row("x", {q})));
  // Dropping the last five bytes, " w39 ", leaves every word but "w39", and that one missing term
  // out of forty makes the match false.
  EXPECT_FALSE(matcher.Matches(Row("x", {q.substr(0, q.size() - 5)})));
}

}  // namespace
}  // namespace areasearch
