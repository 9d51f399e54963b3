#ifndef AREASEARCH_SITE_SITE_PAGES_H_
#define AREASEARCH_SITE_SITE_PAGES_H_

#include <string_view>

#include "site/answer_output.h"
#include "site/area_search.h"
#include "site/query.h"
#include "site/site_file.h"

namespace areasearch::site {

// What every page shows around its content.
struct PageFrame {
  // nullptr when the site file could not be read.
  const Site* site = nullptr;
  const SiteQuery& query;
};

// The search form alone: a request without terms.
void WriteSearchPage(AnswerOutput& out, const PageFrame& frame);
// The count, a table per area with matches, the paging links, the areas
// passed over; or the "No file found" page.
void WriteSiteResultsPage(AnswerOutput& out, const PageFrame& frame, const SearchOutcome& outcome);
// A page that says why there is no answer; `outcome`, when given, names the
// areas passed over.
void WriteSiteErrorPage(AnswerOutput& out, const PageFrame& frame, std::string_view heading,
                        std::string_view sentence, const SearchOutcome* outcome = nullptr);

}  // namespace areasearch::site

#endif  // AREASEARCH_SITE_SITE_PAGES_H_
