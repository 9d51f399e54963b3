#ifndef AREASEARCH_TOOLS_CHECK_LISTING_CHECK_H_
#define AREASEARCH_TOOLS_CHECK_LISTING_CHECK_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "site/site_file.h"
#include "tools/check/listing_report.h"

namespace areasearch {

struct CheckOptions {
  // Where the files of the rows are looked for; when empty, where the
  // results page links them.
  std::string files_dir;
  // The form's base URL, against which the browser resolves the results
  // page's links; when given, each row shows the URL its link points to.
  std::optional<std::string> base_url;
  // Checking an area of a site file (areasearch-check --site): its settings, and where the
  // web server's document root lies (nothing: where the listing's place implies it).
  const SiteArea* site_area = nullptr;
  std::optional<std::string> document_root;
};

// Reads the page at `path` exactly as a search reads the listing path it has
// composed, through the program's own reader, and notes every pitfall. The
// path is the form's directory, a "/" and the listing name.
ListingReport CheckListing(Platform& platform, std::string_view path,
                           const CheckOptions& options = {});

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_CHECK_LISTING_CHECK_H_
