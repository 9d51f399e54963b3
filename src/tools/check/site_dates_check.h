#ifndef AREASEARCH_TOOLS_CHECK_SITE_DATES_CHECK_H_
#define AREASEARCH_TOOLS_CHECK_SITE_DATES_CHECK_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "site/site_file.h"
#include "tools/check/listing_report.h"

namespace areasearch {

// What areasearch-check --site says of the dates site search reads and of max_bytes.
struct SiteDatesReport {
  // For each area whose listing can be read, "area ID: N of M rows have a date read as
  // ORDER", with a warning line where fewer than 9 in 10 do (naming a row that has none);
  // then a warning where the listings together hold more than max_bytes.
  std::vector<std::string> lines;
  bool warned = false;
};

// Counts the dates of the rows in `reports` (one for each area of `site`, in its order, their
// rows with site search's texts), and takes every listing's size (found from `site_path` as
// the program finds it) by one look at its attributes; no listing is read again.
SiteDatesReport CheckSiteDates(Platform& platform, std::string_view site_path, const Site& site,
                               const std::vector<ListingReport>& reports);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_CHECK_SITE_DATES_CHECK_H_
