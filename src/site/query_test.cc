/*
 * Tests query decoding: DecodeSiteQuery's parameters, defaults, form decoding and areas, and the
 * first problem it refuses with, then SplitTerms' words and phrases, QueryEncode's output and the
 * value names. Two helpers turn a term list into its typed or folded strings so whole lists
 * compare at once. The refusal table pairs each problem with the `json` flag expected beside it
 * and tests each limit at its bound and just past it.
 */
#include "site/query.h"

#include <gtest/gtest.h>

#include "site/row_dates.h"

namespace areasearch {
namespace {

// Turns terms into their `typed` strings; Folded below does the same for `folded`, so expectations
// are plain string lists.
std::vector<std::string> Typed(const std::vector<QueryTerm>& terms) {
  std::vector<std::string> out;
  for (const QueryTerm& term : terms) out.push_back(term.typed);
  return out;
}

std::vector<std::string> Folded(const std::vector<QueryTerm>& terms) {
  std::vector<std::string> out;
  for (const QueryTerm& term : terms) out.push_back(term.folded);
  return out;
}

TEST(SiteQuery, DecodesTheParameters) {
  // "%2B" and "%27" decode to "+" and "'" and "+" to a blank; the unknown "x=%ZZ" raises no
  // problem, and the two areas keep their order.
  const QueryDecoding decoding =
      DecodeSiteQuery("q=C%2B%2B+don%27t&area=utils&in=desc&page=12&format=json&x=%ZZ&area=demos");
  ASSERT_EQ(decoding.problem, QueryProblem::kNone);
  const SiteQuery& query = decoding.query;
  EXPECT_EQ(query.q, "C++ don't");
  EXPECT_EQ(Typed(query.terms), (std::vector<std::string>{"C++", "don't"}));
  EXPECT_EQ(query.areas, (std::vector<std::string>{"utils", "demos"}));
  EXPECT_EQ(query.in, SearchIn::kDesc);
  EXPECT_EQ(query.page, 12u);
  EXPECT_EQ(query.format, AnswerFormat::kJson);
  EXPECT_TRUE(decoding.json);
}

TEST(SiteQuery, DefaultsWhenAbsent) {
  // "&&" gives only empty parts and "q=" an empty q, so none of these sets anything.
  for (const std::string_view text : {"", "&&", "other=1", "q="}) {
    const QueryDecoding decoding = DecodeSiteQuery(text);
    ASSERT_EQ(decoding.problem, QueryProblem::kNone) << text;
    EXPECT_EQ(decoding.query.q, "");
    EXPECT_TRUE(decoding.query.terms.empty());
    EXPECT_TRUE(decoding.query.areas.empty());
    EXPECT_EQ(decoding.query.in, SearchIn::kAll);
    EXPECT_EQ(decoding.query.page, 1u);
    EXPECT_EQ(decoding.query.format, AnswerFormat::kHtml);
    EXPECT_FALSE(decoding.json);
  }
}

// Covers lower-case hex ("%4b"), a "%" without two hex digits after it staying as typed ("50%",
// and "%2" at the end), a q that is not UTF-8 read as windows-1252, and a part without "=" giving
// an empty q.
TEST(SiteQuery, DecodesValuesAsFormsSendThem) {
  static const struct {
    std::string_view query_string;
    std::string_view q;
  } kCases[] = {
      {"q=rip+%26+tear", "rip & tear"},
      {"q=1%3a5+50%25", "1:5 50%"},
      {"q=50%+off%2", "50% off%2"},
      {"q=%4b%C3%B6ln", "K\xC3\xB6ln"},
      {"q=K%F6ln", "K\xC3\xB6ln"},  // windows-1252, from an old form
      {"q=%93quoted%94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
      {"q=a=b", "a=b"},        // split at the first "="
      {"Q=ignored&q=x", "x"},  // names are case-sensitive
      {"q", ""},
  };
  for (const auto& c : kCases) {
    const QueryDecoding decoding = DecodeSiteQuery(c.query_string);
    ASSERT_EQ(decoding.problem, QueryProblem::kNone) << c.query_string;
    EXPECT_EQ(decoding.query.q, c.q) << c.query_string;
  }
}

// A repeated ID is kept once, an empty or "all" ID anywhere leaves `areas` empty, and an unknown
// ID is kept, since it is not checked here.
TEST(SiteQuery, ChoosesAreas) {
  static const struct {
    std::string_view query_string;
    std::vector<std::string> areas;
  } kCases[] = {
      {"area=utils", {"utils"}},
      {"area=utils&area=utils&area=pics", {"utils", "pics"}},
      {"area=", {}},
      {"area=all", {}},
      {"area=utils&area=all", {}},
      {"area=nosuch", {"nosuch"}},
  };
  for (const auto& c : kCases) {
    const QueryDecoding decoding = DecodeSiteQuery(c.query_string);
    ASSERT_EQ(decoding.problem, QueryProblem::kNone) << c.query_string;
    EXPECT_EQ(decoding.query.areas, c.areas) << c.query_string;
  }
}

// Every ID named stays to be checked, even beside one that asks for every area.
TEST(SiteQuery, KeepsEveryNamedArea) {
  // Each case also asks for every area, so `areas` is empty while `named_areas` keeps each other
  // ID once.
  static const struct {
    std::string_view query_string;
    std::vector<std::string> named;
  } kCases[] = {
      {"area=&area=nope", {"nope"}},
      {"area=nope&area=all", {"nope"}},
      {"area=all&area=utils&area=utils", {"utils"}},
      {"area=", {}},
  };
  for (const auto& c : kCases) {
    const QueryDecoding decoding = DecodeSiteQuery(c.query_string);
    ASSERT_EQ(decoding.problem, QueryProblem::kNone) << c.query_string;
    EXPECT_TRUE(decoding.query.areas.empty()) << c.query_string;
    EXPECT_EQ(decoding.query.named_areas, c.named) << c.query_string;
  }
}

TEST(SiteQuery, RefusesWithTheFirstProblem) {
  // "q=" plus 4095 bytes is 4097, one over kMaxQueryString, while "x=" plus 4094 is exactly 4096.
  const std::string too_long = std::string("q=").append(4095, 'a');
  const std::string longest = std::string("x=").append(4094, 'a');
  // A q of 501 bytes and one of 500.
  const std::string q_too_long = std::string("q=").append(501, 'a');
  const std::string q_longest = std::string("q=").append(500, 'a');
  // Five hundred "%41" escapes decode to 500 bytes though the string is 1502 long; one more escape
  // makes 501.
  std::string escaped_longest = "q=";
  for (int i = 0; i < 500; ++i) escaped_longest += "%41";
  const std::string escaped_too_long = std::string(escaped_longest).append("%41");
  std::string seventeen = "q=";
  // Seventeen words, "w0" to "w16", joined by "+", one over kMaxTerms.
  for (int i = 0; i < 17; ++i) seventeen.append("w").append(std::to_string(i)).append("+");
  std::string sixteen = "q=";
  // Each "%22w+N%22" decodes to a quoted phrase with a blank inside, so the sixteen phrases count
  // as sixteen terms, which is allowed.
  for (int i = 0; i < 16; ++i) sixteen.append("%22w+").append(std::to_string(i)).append("%22+");
  // `json` is expected true exactly where the first format given is json, even with an over-long
  // string, a repeated format or a bad page or sort.
  static const struct {
    const char* name;
    std::string query_string;
    QueryProblem problem;
    bool json;
  } kCases[] = {
      {"over 4,096 bytes", too_long, QueryProblem::kTooLong, false},
      {"over 4,096 bytes, JSON asked for", std::string(too_long).append("&format=json"),
       QueryProblem::kTooLong, true},
      {"4,096 bytes", longest, QueryProblem::kNone, false},
      {"q twice", "q=a&q=b", QueryProblem::kRepeated, false},
      {"in twice", "in=all&in=all", QueryProblem::kRepeated, false},
      {"page twice", "page=1&page=1", QueryProblem::kRepeated, false},
      {"format twice, the first JSON", "format=json&format=html", QueryProblem::kRepeated, true},
      {"bad in", "in=names", QueryProblem::kBadIn, false},
      {"empty in", "in=", QueryProblem::kBadIn, false},
      {"in is case-sensitive", "in=ALL", QueryProblem::kBadIn, false},
      {"page 0", "page=0", QueryProblem::kBadPage, false},
      {"page with a leading zero", "page=01", QueryProblem::kBadPage, false},
      {"page of 10 digits", "page=1000000000", QueryProblem::kBadPage, false},
      {"page of 9 digits", "page=999999999", QueryProblem::kNone, false},
      {"page not a number", "page=2a", QueryProblem::kBadPage, false},
      {"page negative", "page=-1", QueryProblem::kBadPage, false},
      {"empty page", "page=", QueryProblem::kBadPage, false},
      {"bad format", "format=xml", QueryProblem::kBadFormat, false},
      {"bad page before a bad format, JSON", "format=json&page=x", QueryProblem::kBadPage, true},
      {"q over 500 bytes", q_too_long, QueryProblem::kQueryTooLong, false},
      {"q of 500 bytes", q_longest, QueryProblem::kNone, false},
      {"q over 500 bytes once decoded", escaped_too_long, QueryProblem::kQueryTooLong, false},
      {"q of 500 bytes once decoded", escaped_longest, QueryProblem::kNone, false},
      {"17 words", seventeen, QueryProblem::kTooManyTerms, false},
      {"16 phrases", sixteen, QueryProblem::kNone, false},
      {"atom", "format=atom", QueryProblem::kNone, false},
      {"sort twice", "sort=new&sort=new", QueryProblem::kRepeated, false},
      {"since twice", "since=1d&since=2d", QueryProblem::kRepeated, false},
      {"each sort", "sort=page&x=1", QueryProblem::kNone, false},
      {"sort new", "sort=new", QueryProblem::kNone, false},
      {"sort name", "sort=name", QueryProblem::kNone, false},
      {"sort size", "sort=size", QueryProblem::kNone, false},
      {"bad sort", "sort=date", QueryProblem::kBadSort, false},
      {"empty sort", "sort=", QueryProblem::kBadSort, false},
      {"sort is case-sensitive", "sort=NEW", QueryProblem::kBadSort, false},
      {"since a day", "since=2000-02-29", QueryProblem::kNone, false},
      {"since a day that does not exist", "since=1999-02-29", QueryProblem::kBadSince, false},
      {"since a short day", "since=2000-2-29", QueryProblem::kBadSince, false},
      {"since 1d", "since=1d", QueryProblem::kNone, false},
      {"since 36500d", "since=36500d", QueryProblem::kNone, false},
      {"since 36501d", "since=36501d", QueryProblem::kBadSince, false},
      {"since 0d", "since=0d", QueryProblem::kBadSince, false},
      {"since 07d", "since=07d", QueryProblem::kBadSince, false},
      {"since d", "since=d", QueryProblem::kBadSince, false},
      {"since 7D", "since=7D", QueryProblem::kBadSince, false},
      {"since empty", "since=", QueryProblem::kBadSince, false},
      {"page 100 sorted", "sort=new&page=100", QueryProblem::kNone, false},
      {"page 101 sorted", "sort=name&page=101", QueryProblem::kSortedPastEnd, false},
      {"page 101 in page order", "sort=page&page=101", QueryProblem::kNone, false},
      {"bad sort, JSON", "format=json&sort=x", QueryProblem::kBadSort, true},
  };
  // Only the problem and the flag are compared, not the rest of the query.
  for (const auto& c : kCases) {
    const QueryDecoding decoding = DecodeSiteQuery(c.query_string);
    EXPECT_EQ(decoding.problem, c.problem) << c.name;
    EXPECT_EQ(decoding.json, c.json) << c.name;
  }
}

// sort_given is true only when sort appears; a relative since keeps its count of days, and without
// since the optional stays empty.
TEST(DecodeSiteQuery, TakesSortAndSince) {
  const QueryDecoding absolute = DecodeSiteQuery("since=1997-03-01&sort=size");
  ASSERT_EQ(absolute.problem, QueryProblem::kNone);
  EXPECT_EQ(absolute.query.sort, SortOrder::kSize);
  EXPECT_TRUE(absolute.query.sort_given);
  ASSERT_TRUE(absolute.query.since);
  EXPECT_FALSE(absolute.query.since->relative);
  EXPECT_EQ(absolute.query.since->day, *DayOf(1997, 3, 1));
  EXPECT_EQ(absolute.query.since->text, "1997-03-01");
  const QueryDecoding relative = DecodeSiteQuery("since=30d");
  ASSERT_EQ(relative.problem, QueryProblem::kNone);
  EXPECT_EQ(relative.query.sort, SortOrder::kPage);
  EXPECT_FALSE(relative.query.sort_given);
  ASSERT_TRUE(relative.query.since);
  EXPECT_TRUE(relative.query.since->relative);
  EXPECT_EQ(relative.query.since->days_back, 30u);
  EXPECT_FALSE(DecodeSiteQuery("q=a").query.since);
}

// `folded` collapses blanks and folds case and accents while `typed` keeps the source; an unclosed
// phrase runs to the end with its trailing blank trimmed, empty phrases and blank-only input give
// no terms, a lone combining mark after a blank is its own term, and "&ouml;" stays as typed.
TEST(SplitTerms, FindsWordsAndPhrases) {
  static const struct {
    const char* name;
    std::string_view q;
    std::vector<std::string> typed;
    std::vector<std::string> folded;
  } kCases[] = {
      {"words", "doom  shareware", {"doom", "shareware"}, {"doom", "shareware"}},
      {"folded",
       "K\xC3\x96LN Stra\xC3\x9F"
       "e",
       {"K\xC3\x96LN",
        "Stra\xC3\x9F"
        "e"},
       {"koln", "strasse"}},
      {"phrase",
       "\"forget to register\" doom",
       {"forget to register", "doom"},
       {"forget to register", "doom"}},
      {"unclosed phrase runs to the end",
       "zip \"forget  to ",
       {"zip", "forget  to"},
       {"zip", "forget to"}},
      {"typographic quotes make a phrase",
       "\xE2\x80\x9C"
       "a b\xE2\x80\x9D",
       {"a b"},
       {"a b"}},
      {"quote inside a word stays", "a\"b", {"a\"b"}, {"a\"b"}},
      {"empty phrase dropped", "\"\" \"  \" x", {"x"}, {"x"}},
      {"only blanks", " \t\xC2\xA0 ", {}, {}},
      {"a lone mark after a blank is a term", "a \xCC\x81", {"a", "\xCC\x81"}, {"a", "\xCC\x81"}},
      {"marks kept with their letter when typed", "Zo\xC3\xAB", {"Zo\xC3\xAB"}, {"zoe"}},
      {"punctuation is part of a word",
       "C++ 1:5 50%",
       {"C++", "1:5", "50%"},
       {"c++", "1:5", "50%"}},
      {"references are not decoded in the query", "K&ouml;ln", {"K&ouml;ln"}, {"k&ouml;ln"}},
  };
  for (const auto& c : kCases) {
    const std::vector<QueryTerm> terms = SplitTerms(c.q);
    EXPECT_EQ(Typed(terms), c.typed) << c.name;
    EXPECT_EQ(Folded(terms), c.folded) << c.name;
  }
}

TEST(SiteQuery, EncodesValuesForItsOwnLinks) {
  // A blank becomes "+", "+" becomes "%2B", letters and "~._-" are kept, and each byte of a
  // multi-byte character is escaped in upper-case hex.
  EXPECT_EQ(QueryEncode("C++ don't & K\xC3\xB6ln~._-"), "C%2B%2B+don%27t+%26+K%C3%B6ln~._-");
  // Encoding and then decoding a value holding "+", a blank, an escape-like "%41" and "&" gives it
  // back unchanged.
  EXPECT_EQ(DecodeSiteQuery(std::string("q=").append(QueryEncode("a+b %41&c"))).query.q,
            "a+b %41&c");
}

// Checks each SearchIn name and three of the four format names.
TEST(SiteQuery, NamesItsValues) {
  EXPECT_EQ(SearchInName(SearchIn::kAll), "all");
  EXPECT_EQ(SearchInName(SearchIn::kDesc), "desc");
  EXPECT_EQ(SearchInName(SearchIn::kName), "name");
  EXPECT_EQ(AnswerFormatName(AnswerFormat::kHtml), "html");
  EXPECT_EQ(AnswerFormatName(AnswerFormat::kJson), "json");
  EXPECT_EQ(AnswerFormatName(AnswerFormat::kOpenSearch), "opensearch");
}

}  // namespace
}  // namespace areasearch
