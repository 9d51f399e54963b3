#ifndef AREASEARCH_TOOLS_CHECK_SITE_ROWS_H_
#define AREASEARCH_TOOLS_CHECK_SITE_ROWS_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "site/site_file.h"
#include "tools/check/listing_report.h"

namespace areasearch {

// Reads the listing page at `path` (the listing of `area`, already read once and known to be
// readable) as site search reads it, and replaces the texts of the report's rows with the ones
// site search shows (Name, Date, Size as UTF-8, and the link it writes, or "none"). Then warns
// of each link that reaches no file: a path link, or a link on the url's own host, is looked up
// beneath `document_root` where given, else beneath the document root that the listing's
// place implies (its directory, less as many directories as the url's path has). With a
// document root given, it also warns where the url itself reaches no file.
void CheckSiteRows(Platform& platform, std::string_view path, const SiteArea& area,
                   const std::optional<std::string>& document_root, ListingReport& report);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_CHECK_SITE_ROWS_H_
