#include "site/row_prefilter.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "site/matcher.h"
#include "site/row_text.h"

namespace areasearch {

using webtext::CodePage;

namespace {

// The target of a row whose anchor line is `anchor`: what its first two quotes hold.
std::string_view TargetOf(std::string_view anchor) {
  const std::size_t quote = anchor.find('"');
  const std::size_t end = anchor.find('"', quote + 1);
  return quote == std::string_view::npos || end == std::string_view::npos
             ? std::string_view()
             : anchor.substr(quote + 1, end - quote - 1);
}

// Whether the row of raw lines (an anchor line, then description lines) matches, by the
// definition: shown, folded, compared.
bool Matches(const std::vector<std::string>& lines, const std::vector<QueryTerm>& terms,
             CodePage page) {
  RowTextBuilder builder;
  RowText row;
  const std::string_view anchor = lines[0];
  builder.StartRow(anchor, TargetOf(anchor), "", "", page, row);
  for (std::size_t i = 1; i < lines.size(); ++i) builder.AddDescriptionLine(lines[i], page, row);
  RowMatcher matcher(terms, SearchIn::kAll);
  return matcher.Matches(row);
}

bool MayMatch(const std::vector<std::string>& lines, const std::vector<QueryTerm>& terms,
              CodePage page) {
  const std::vector<std::string_view> views(lines.begin(), lines.end());
  const RowPrefilter prefilter(terms);
  const bool may = prefilter.MayMatch(views, page, TargetOf(lines[0]));
  // Without the target the anchor line is looked at whole: never more rows passed over.
  EXPECT_TRUE(!may || prefilter.MayMatch(views, page));
  // A target held apart from the anchor line is read on its own.
  const std::string apart(TargetOf(lines[0]));
  return may && prefilter.MayMatch(views, page, apart);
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
      {"a letter that folds to other ASCII parts",
       {"<A HREF=\"a.zip\">", "do\xC3\xA9om d\x82oom"},
       "doom",
       false},
      {"a term absent from lines that fold no byte of it into being",
       {"<A HREF=\"a.zip\">", "quick archiv\xC3\xA9 fix"},
       "archive quixotic",
       false},
      {"a term with a blank is left to the matcher", {"<A HREF=\"a.zip\">", "x"}, "\"a b\"", true},
      {"a reference to a letter of the term", {"<A HREF=\"m.zip\">", "&#65;"}, "a", true},
      {"a named reference to a letter that folds to it",
       {"<A HREF=\"m.zip\">", "&aacute;"},
       "a",
       true},
      {"a reference to a mark dropped after a letter",
       {"<A HREF=\"m.zip\">", "ab&#769;c"},
       "bc",
       true},
      {"a reference cut by a tag", {"<A HREF=\"m.zip\">", "&#<b>97;"}, "a", true},
      {"a reference in the target", {"<A HREF=\"&#97;.zip\">", ""}, "a", true},
      {"a reference to an escape in the target", {"<A HREF=\"&#37;62.zip\">", ""}, "b", true},
      {"references to a letter that keeps its marks",
       {"<A HREF=\"m.zip\">m.zip</A>", "&#1078;&#769;&#769;&#790;&zhcy;&#x301;"},
       "a",
       false},
      {"a letter that keeps its marks",
       {"<A HREF=\"m.zip\">m.zip</A>", "\xD0\xB6\xCC\x81\xCC\x81\xCC\x96"},
       "e",
       false},
  };
  for (const auto& c : kCases) {
    const std::vector<QueryTerm> terms = SplitTerms(c.q);
    EXPECT_EQ(MayMatch(c.lines, terms, CodePage::kCp437), c.may) << c.name;
    if (!c.may) {
      EXPECT_FALSE(Matches(c.lines, terms, CodePage::kCp437)) << c.name;
    }
  }
}

// One to three lines of up to seven random pieces each.
template <std::size_t kCount>
std::vector<std::string> RandomLines(std::mt19937& random,
                                     const std::string_view (&pieces)[kCount]) {
  std::vector<std::string> lines(1 + random() % 3);
  for (std::string& line : lines) {
    const std::size_t length = random() % 8;
    for (std::size_t i = 0; i < length; ++i) line.append(pieces[random() % kCount]);
  }
  return lines;
}

// A query of one to three ASCII letters; every third one of two terms, the second of
// letters that other pieces give.
std::string RandomQuery(std::mt19937& random, int round) {
  std::string q;
  for (std::size_t i = 0, n = 1 + random() % 3; i < n; ++i) q.push_back("abAB"[random() % 4]);
  if (round % 3 == 0) q.append(random() % 2 == 0 ? " b" : " ea");
  return q;
}

TEST(RowPrefilter, NeverPassesOverARowThatMatches) {
  // Random rows of pieces that tags, references, marks, code pages and folding change,
  // against terms of ASCII letters: each row the definition matches must pass, and each
  // row said to match surely must match.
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
                                             "\xEF\xAC\x80",
                                             "\xC3\xA9",
                                             "\xE9",
                                             "\xEF\xBD\x85",
                                             "\xE1\xB8\x83"};
  std::mt19937 random(5);
  std::size_t matched = 0;
  std::size_t passed_over = 0;
  std::size_t sure = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::vector<std::string> lines = RandomLines(random, kPieces);
    const std::string q = RandomQuery(random, round);
    const std::vector<QueryTerm> terms = SplitTerms(q);
    const CodePage page = round % 2 == 0 ? CodePage::kWindows1252 : CodePage::kCp437;
    const bool matches = Matches(lines, terms, page);
    const bool may = MayMatch(lines, terms, page);
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    const bool surely = RowPrefilter(terms).SurelyMatches(views.data() + 1, views.size() - 1);
    matched += matches;
    passed_over += !may;
    sure += surely;
    if (matches) {
      ASSERT_TRUE(may) << q << " in " << lines[0] << (lines.size() > 1 ? "|" + lines[1] : "");
    }
    if (surely) {
      ASSERT_TRUE(matches) << q << " in " << lines[0] << (lines.size() > 1 ? "|" + lines[1] : "");
    }
  }
  // Every kind of row occurs.
  EXPECT_GT(matched, 1000u);
  EXPECT_GT(passed_over, 1000u);
  EXPECT_GT(sure, 500u);
}

// Runs of more marks than are put in order at once (webtext::kMaxOrderedMarks), of two
// classes, as they are and as references.
std::string MarkRun(std::string_view first, std::string_view second) {
  std::string run;
  for (int i = 0; i < 300; ++i) run.append(first);
  for (int i = 0; i < 300; ++i) run.append(second);
  return run;
}

TEST(RowPrefilter, NeverPassesOverARowOfReferencesThatMatches) {
  // Random rows of references (to letters, to marks and to a letter that keeps its marks;
  // cut ones; in the target and in tags) and of long runs of marks, against terms of ASCII
  // letters: each row the definition matches must pass, and many that cannot are passed over.
  const std::string mark_run = MarkRun("\xCC\x81", "\xCC\x96");
  const std::string mark_reference_run = MarkRun("&#769;", "&#x316;");
  const std::string_view pieces[] = {"a",
                                     "b",
                                     "A",
                                     " ",
                                     "<b>",
                                     "<",
                                     ">",
                                     "\"",
                                     "&amp;",
                                     "&#98;",
                                     "%62",
                                     "&#769;",
                                     "&#X301",
                                     "&#x316",
                                     "&DownBreve;",
                                     "&#1078;",
                                     "&zhcy;",
                                     "&#97;",
                                     "&#x42",
                                     "&aacute;",
                                     "&Bopf;",
                                     "&#",
                                     "&am",
                                     "p;",
                                     "&notin;",
                                     "&not",
                                     "&#37;62",
                                     "&lt;b>",
                                     "\xD0\x96",
                                     "\xCC\x81",
                                     "\xD0\x96&#769;&#790;",
                                     mark_run,
                                     mark_reference_run,
                                     "<A HREF=\"",
                                     "<A HREF=\"ab\">"};
  std::mt19937 random(7);
  std::size_t matched = 0;
  std::size_t passed_over = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::vector<std::string> lines = RandomLines(random, pieces);
    const std::string q = RandomQuery(random, round);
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
  EXPECT_GT(matched, 1000u);
  EXPECT_GT(passed_over, 1000u);
}

TEST(RowPrefilter, LooksAtARowsBytesAsAtItsLines) {
  // Random rows as the page holds them: the description lines in one run, each with a
  // carriage return and most with a line feed after it, some holding a line feed of their
  // own. What Look tells must be what SurelyMatches and MayMatch tell of the lines, and so
  // hold to the definition.
  static const std::string_view kPieces[] = {
      "a",     "b",   "A",        "B",        " ",        "<b>",      "<",    ">",  "<i",
      "&amp;", "%62", "\xC3\xA1", "\xCC\x81", "\xD0\x96", "\x81",     "<br>", "\t", "\n",
      "\"",    "/",   "ab",       "ba",       "BAb",      "\xC3\xA9", "\xE9", "<p>"};
  using Verdict = RowPrefilter::Verdict;
  std::mt19937 random(23);
  std::map<Verdict, std::size_t> told;
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::string> lines(1 + random() % 4);
    for (std::string& line : lines) {
      // Every fourth row of long lines, which are looked at in vectors.
      const std::size_t length = random() % (round % 4 == 0 ? 40 : 8);
      for (std::size_t i = 0; i < length; ++i) line.append(kPieces[random() % std::size(kPieces)]);
    }
    std::string run;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      run.append(lines[i]);
      // The last line of a page may end without a line end.
      if (i + 1 < lines.size() || random() % 4 != 0) run.append(random() % 3 == 0 ? "\r" : "\r\n");
    }
    std::string q;
    for (std::size_t i = 0, n = 1 + random() % 3; i < n; ++i) q.push_back("abAB"[random() % 4]);
    if (round % 3 == 0) q.append(random() % 2 == 0 ? " b" : " ba");
    // Now and then a term that is not of letters and digits, which Look leaves alone.
    if (round % 50 == 0) q.append(" a-b");
    const std::vector<QueryTerm> terms = SplitTerms(q);
    const CodePage page = round % 2 == 0 ? CodePage::kWindows1252 : CodePage::kCp437;
    const RowPrefilter prefilter(terms);
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    const bool description = round % 5 != 0;
    const Verdict verdict = prefilter.Look(views[0], run, description);
    ++told[verdict];
    const bool surely = description && prefilter.SurelyMatches(views.data() + 1, views.size() - 1);
    const bool may = prefilter.MayMatch(views, page);
    const std::string row = q + " in " + lines[0] + "|" + run;
    ASSERT_EQ(verdict == Verdict::kSurelyMatches, surely) << row;
    if (verdict == Verdict::kCannotMatch) {
      ASSERT_FALSE(may) << row;
      ASSERT_FALSE(Matches(lines, terms, page)) << row;
    }
    if (verdict == Verdict::kSurelyMatches) {
      ASSERT_TRUE(Matches(lines, terms, page)) << row;
    }
    if (verdict == Verdict::kMayMatch) {
      ASSERT_TRUE(may) << row;
    }
  }
  // Every verdict is given, and most rows are judged in full.
  EXPECT_GT(told[Verdict::kCannotMatch], 1500u);
  EXPECT_GT(told[Verdict::kSurelyMatches], 2000u);
  EXPECT_GT(told[Verdict::kMayMatch], 300u);
  EXPECT_GT(told[Verdict::kUnknown], 500u);
}

// Whether a row's lines hold a byte of the probe, as the reader's marks tell it.
bool HoldsProbeByte(const std::vector<std::string>& lines, const ByteProbe* probe) {
  if (probe == nullptr) return true;
  for (const std::string& line : lines) {
    for (const char c : line) {
      if (probe->classes.Holds(c)) return true;
    }
  }
  return false;
}

TEST(RowBytes, NeverPassesOverARowThatMatchesATerm) {
  // Random rows of pieces that tags, references, escapes, marks, code pages and folding
  // change, against terms of letters in and outside ASCII: each row the definition
  // matches for any one term must hold a byte of the probe.
  static const std::string_view kPieces[] = {"a",
                                             "q",
                                             "Q",
                                             " ",
                                             "<b>",
                                             "&amp;",
                                             "&#113;",
                                             "%71",
                                             "\xC3\xA1",
                                             "\xCC\x81",
                                             "\xEF\xBD\x91",
                                             "\xD0\x96",
                                             "\xD0\xB6",
                                             "\xD3\x82",
                                             "\xE2\x93\xA0",
                                             "\x81",
                                             "\x9A",
                                             "\xE6",
                                             "\xC5\xA1",
                                             "s",
                                             "\xC3\x9F",
                                             "\xEA\xB0\x80",
                                             "\xE1\x84\x80",
                                             "\xF0\x9D\x90\xAA",
                                             "\xC5\xBF",
                                             "\xE2\x84\xAA",
                                             "k",
                                             "\t",
                                             "\"",
                                             "/"};
  static const std::string_view kTerms[] = {
      "q", "Q", "aq", "s", "k", "\xD0\xB6", "\xD0\x96", "\xC3\xA1", "\xE1\x84\x80", "\"q a\"", "a"};
  static const CodePage kPages[] = {CodePage::kWindows1252, CodePage::kCp437, CodePage::kCp850,
                                    CodePage::kCp866};
  std::map<std::string, RowBytes> made;
  std::mt19937 random(11);
  std::size_t matched = 0;
  std::size_t passed_over = 0;
  std::size_t matched_every = 0;
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::string> lines(1 + random() % 3);
    for (std::string& line : lines) {
      const std::size_t length = random() % 8;
      for (std::size_t i = 0; i < length; ++i) line.append(kPieces[random() % std::size(kPieces)]);
    }
    std::string q(kTerms[random() % std::size(kTerms)]);
    if (random() % 3 == 0) {
      q.push_back(' ');
      q.append(kTerms[random() % std::size(kTerms)]);
    }
    const std::vector<QueryTerm> terms = SplitTerms(q);
    const CodePage page = kPages[random() % std::size(kPages)];
    // Made once for each query: each reads the whole folding table.
    RowBytes& bytes = made.try_emplace(q, terms).first->second;
    const bool holds = HoldsProbeByte(lines, bytes.ProbeFor(page));
    passed_over += !holds;
    for (const QueryTerm& term : terms) {
      if (!Matches(lines, {term}, page)) continue;
      ++matched;
      ASSERT_TRUE(holds) << q << " in " << lines[0] << (lines.size() > 1 ? "|" + lines[1] : "");
    }
    // A row that matches every term holds a byte of the probe for every term.
    if (terms.size() >= 2 && Matches(lines, terms, page)) {
      ++matched_every;
      ASSERT_TRUE(HoldsProbeByte(lines, bytes.ProbeForEveryTerm(page)))
          << q << " in " << lines[0] << (lines.size() > 1 ? "|" + lines[1] : "");
    }
  }
  EXPECT_GT(matched_every, 100u);
  // Both kinds of row occur.
  EXPECT_GT(matched, 1000u);
  EXPECT_GT(passed_over, 1000u);
}

TEST(RowBytes, GivesNoProbeWhereAnyRowMayMatch) {
  EXPECT_EQ(RowBytes({}).ProbeFor(CodePage::kCp437), nullptr);
  // A term of U+FFFD only: control characters give it.
  EXPECT_EQ(RowBytes(SplitTerms("\xEF\xBF\xBD")).ProbeFor(CodePage::kCp437), nullptr);
  RowBytes bytes(SplitTerms("quixotic"));
  const ByteProbe* probe = bytes.ProbeFor(CodePage::kCp437);
  ASSERT_NE(probe, nullptr);
  for (const char c : std::string_view("qQ&%\xEF")) EXPECT_TRUE(probe->classes.Holds(c)) << c;
  for (const char c : std::string_view("uixotcUIXOTC <>\""))
    EXPECT_FALSE(probe->classes.Holds(c)) << c;
}

TEST(RowBytes, ProbesForEveryTermByTheTermLeastOftenHeld) {
  RowBytes bytes(SplitTerms("archive quixotic"));
  const ByteProbe* any = bytes.ProbeFor(CodePage::kCp437);
  ASSERT_NE(any, nullptr);
  for (const char c : std::string_view("qQvV&%")) EXPECT_TRUE(any->classes.Holds(c)) << c;
  const ByteProbe* every = bytes.ProbeForEveryTerm(CodePage::kCp437);
  // The same probe, filled again.
  EXPECT_EQ(every, any);
  for (const char c : std::string_view("qQ&%")) EXPECT_TRUE(every->classes.Holds(c)) << c;
  for (const char c : std::string_view("vVaA")) EXPECT_FALSE(every->classes.Holds(c)) << c;
  // A term that gives no character leaves the others to probe for.
  EXPECT_EQ(RowBytes(SplitTerms("\xEF\xBF\xBD quixotic")).ProbeFor(CodePage::kCp437), nullptr);
  RowBytes others(SplitTerms("\xEF\xBF\xBD quixotic"));
  const ByteProbe* other = others.ProbeForEveryTerm(CodePage::kCp437);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(other->classes.Holds('q'));
  EXPECT_EQ(RowBytes({}).ProbeForEveryTerm(CodePage::kCp437), nullptr);
}

}  // namespace
}  // namespace areasearch
