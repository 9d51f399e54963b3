#ifndef AREASEARCH_SITE_QUERY_H_
#define AREASEARCH_SITE_QUERY_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace areasearch {

// Which of a row's texts the terms are looked for in.
enum class SearchIn { kAll, kDesc, kName };  // "all", "desc", "name"

// "html", "json", "opensearch", "atom"
enum class AnswerFormat { kHtml, kJson, kOpenSearch, kAtom };

// The order of the results: areas in file order and rows in page order, newest day first,
// by the folded name, largest first.
enum class SortOrder { kPage, kNew, kName, kSize };  // "page", "new", "name", "size"

// The first day a `since` lets through: a day as written, or a count of days before today.
struct SinceDay {
  bool relative = false;
  // Days since 1970-01-01; for a relative one, set by the caller from today's date.
  std::int32_t day = 0;
  std::uint32_t days_back = 0;  // when relative: 1 to kMaxDaysBack
  std::string text;             // as given ("1997-03-01", "30d")
};

// One word or phrase of the query.
struct QueryTerm {
  std::string typed;   // as typed (UTF-8), the quotes of a phrase dropped
  std::string folded;  // folded (fold.h); never empty
  bool phrase = false;
};

// Why a query string is refused with 400.
enum class QueryProblem {
  kNone,
  kTooLong,        // QUERY_STRING over kMaxQueryString bytes
  kRepeated,       // q, in, page, format, sort or since given twice
  kBadIn,          // in other than all, desc, name
  kBadPage,        // page other than 1 to 9 digits without a leading zero
  kBadFormat,      // format other than html, json, opensearch, atom
  kBadSort,        // sort other than page, new, name, size
  kBadSince,       // since other than YYYY-MM-DD (a day that exists) or 1d to 36500d
  kSortedPastEnd,  // page past kMaxSortedPage with a sort other than page
  kQueryTooLong,   // q over kMaxQ bytes after decoding
  kTooManyTerms,   // more than kMaxTerms words and phrases
};

inline constexpr std::size_t kMaxQueryString = 4096;
inline constexpr std::size_t kMaxQ = 500;
inline constexpr std::size_t kMaxTerms = 16;
inline constexpr std::uint32_t kMaxDaysBack = 36500;
// With a sort other than page, one request keeps at most this many pages of rows.
inline constexpr std::uint32_t kMaxSortedPage = 100;

// A site-search request's parameters, decoded.
struct SiteQuery {
  std::string q;  // as decoded, as UTF-8 (read as windows-1252 where it was not UTF-8)
  std::vector<QueryTerm> terms;  // the terms of q, in order; empty: the search page
  // The area IDs asked for, in the order given, each once (not checked against the site
  // file). Empty when every area is asked for: no `area`, or one that is empty or "all".
  std::vector<std::string> areas;
  // Every area ID the request names, "all" and the empty one left out, in the order given,
  // each once, even where `areas` is empty: each must be an area of the site file.
  std::vector<std::string> named_areas;
  SearchIn in = SearchIn::kAll;
  std::uint32_t page = 1;  // 1 to 999,999,999
  AnswerFormat format = AnswerFormat::kHtml;
  SortOrder sort = SortOrder::kPage;
  bool sort_given = false;
  std::optional<SinceDay> since;
};

struct QueryDecoding {
  // Meaningful only when problem is kNone, but for `q` (the first one given) and `areas`,
  // which a refusal shows again.
  SiteQuery query;
  QueryProblem problem = QueryProblem::kNone;
  // Whether format=json was decoded (once) before or despite a problem, so that a 400 is
  // answered as JSON. Always equal to query.format == kJson when there is no problem.
  bool json = false;
};

// Decodes QUERY_STRING (absent counts as empty): split at "&", each part at its first "=";
// in a name or a value "+" is a blank and "%" with two hexadecimal digits (either case) the
// byte; any other "%" stays. Names are compared as bytes. Parameters other than q, area, in,
// page, format, sort and since are passed over without further decoding. The checks follow the
// order of QueryProblem's list, except that a second format never counts for `json`.
QueryDecoding DecodeSiteQuery(std::string_view query_string);

// The terms of an already decoded q (UTF-8): folded, split at blanks into words; a '"' at
// the start of a word opens a phrase up to the next '"' (an unclosed one runs to the end);
// terms empty after folding are dropped. Does not apply kMaxTerms.
std::vector<QueryTerm> SplitTerms(std::string_view q);

// The value as written in a link to the program's own answer: letters, digits and "-._~"
// as they are, a blank as "+", every other byte as "%" and two upper-case hex digits.
std::string QueryEncode(std::string_view value);

// Names of the values, as they appear in the query string.
std::string_view SearchInName(SearchIn in);
std::string_view AnswerFormatName(AnswerFormat format);
std::string_view SortOrderName(SortOrder sort);

}  // namespace areasearch

#endif  // AREASEARCH_SITE_QUERY_H_
