#ifndef AREASEARCH_SITE_DATA_ANSWERS_H_
#define AREASEARCH_SITE_DATA_ANSWERS_H_

#include <string>
#include <string_view>
#include <vector>

#include "site/answer_output.h"
#include "site/area_search.h"
#include "site/query.h"
#include "site/site_file.h"

namespace areasearch::site {

// The JSON answer: one object on one line. `outcome` is empty for a query
// without terms.
void WriteJsonResults(AnswerOutput& out, const SiteQuery& query,
                      const std::vector<const SiteArea*>& chosen, const SearchOutcome& outcome);
void WriteJsonError(AnswerOutput& out, std::string_view sentence);

// The OpenSearch 1.1 description; the site has an address.
void WriteOpenSearch(AnswerOutput& out, const Site& site, std::string_view script_name);

// SCRIPT_NAME as a URL path: every byte that a path cannot hold as it is
// percent-encoded.
std::string PathEncode(std::string_view path);

// Text as a JSON string, quotes included: only '"', '\' and U+0000 to U+001F
// escaped.
std::string JsonString(std::string_view text);

}  // namespace areasearch::site

#endif  // AREASEARCH_SITE_DATA_ANSWERS_H_
