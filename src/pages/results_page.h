#ifndef AREASEARCH_PAGES_RESULTS_PAGE_H_
#define AREASEARCH_PAGES_RESULTS_PAGE_H_

#include <string>
#include <string_view>

#include "catalogue/file_obj.h"
#include "catalogue/found_rows.h"
#include "text/text_io.h"

namespace areasearch {

// What the results page shows besides its rows. The texts from the form are
// marked up as they are written.
struct ResultsContext {
  std::string_view BaseHref;
  std::string_view SearchTarget;
  std::string_view MatchCountText;
};

// The link base: the listing path without everything from its first ".".
std::string LinkBase(std::string listing_path);
// An entry's link is the link base, this separator and the entry's Name.
inline constexpr std::string_view kLinkSeparator = "/";

// Writes the results page; returns the first output error, at its check site.
IoError WriteResultsPage(TextIo& io, const TFileObjList& found, std::string_view area_title,
                         std::string listing_path, const ResultsContext& context);
// The same page of the rows a search kept as FoundRows.
IoError WriteResultsPage(TextIo& io, const FoundRows& found, std::string_view area_title,
                         std::string listing_path, const ResultsContext& context);

}  // namespace areasearch

#endif  // AREASEARCH_PAGES_RESULTS_PAGE_H_
