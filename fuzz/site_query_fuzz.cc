// The site-search query decoder on any bytes as QUERY_STRING: it never fails, what it
// accepts keeps its bounds, its terms are folded UTF-8 taken from q, and the terms are
// folded and marked the same way whichever of the two folding calls makes them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "site/matcher.h"
#include "site/query.h"
#include "webtext/fold.h"
#include "webtext/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view query_string(reinterpret_cast<const char*>(data), size);
  const areasearch::QueryDecoding decoding = areasearch::DecodeSiteQuery(query_string);
  if (decoding.problem != areasearch::QueryProblem::kNone) return 0;
  const areasearch::SiteQuery& query = decoding.query;
  FUZZ_CHECK(query_string.size() <= areasearch::kMaxQueryString);
  FUZZ_CHECK(areasearch::webtext::IsUtf8(query.q));
  FUZZ_CHECK(query.terms.size() <= areasearch::kMaxTerms);
  FUZZ_CHECK(query.page >= 1 && query.page <= 999999999);
  FUZZ_CHECK(decoding.json == (query.format == areasearch::AnswerFormat::kJson));
  for (const std::string& id : query.areas) FUZZ_CHECK(!id.empty() && id != "all");
  // Every ID named stays to be checked; the chosen ones are all of them or none.
  for (const std::string& id : query.named_areas) FUZZ_CHECK(!id.empty() && id != "all");
  FUZZ_CHECK(query.areas.empty() || query.areas == query.named_areas);
  areasearch::webtext::FoldedText folded;
  for (const areasearch::QueryTerm& term : query.terms) {
    FUZZ_CHECK(!term.folded.empty());
    FUZZ_CHECK(term.folded.front() != ' ' && term.folded.back() != ' ');
    FUZZ_CHECK(areasearch::webtext::IsUtf8(term.folded));
    FUZZ_CHECK(query.q.find(term.typed) != std::string::npos);
    areasearch::webtext::FoldWithSources(term.typed, folded);
    std::string fast;
    areasearch::webtext::FoldInto(term.typed, fast);
    FUZZ_CHECK(fast == folded.text);
    for (std::size_t i = 0; i < folded.text.size(); ++i) {
      FUZZ_CHECK(folded.source_begin[i] < folded.source_end[i]);
      FUZZ_CHECK(folded.source_end[i] <= term.typed.size());
    }
  }
  // The query's own text, as a row, holds every term, and its marks lie inside it.
  areasearch::RowText row;
  row.name = query.q;
  row.description = {query.q};
  row.description_count = 1;
  areasearch::RowMatcher matcher(query.terms, areasearch::SearchIn::kAll);
  FUZZ_CHECK(matcher.Matches(row));
  areasearch::RowMarks marks;
  matcher.MarkRow(row, marks);
  std::size_t last_end = 0;
  for (const areasearch::Mark& mark : marks.name) {
    FUZZ_CHECK(mark.begin < mark.end && mark.end <= query.q.size());
    FUZZ_CHECK(mark.begin > last_end || last_end == 0);
    last_end = mark.end;
  }
  FUZZ_CHECK(marks.description.size() == 1 && marks.description[0] == marks.name);
  return 0;
}
