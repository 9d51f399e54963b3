#ifndef AREASEARCH_TOOLS_CHECK_CHECK_PRINTERS_H_
#define AREASEARCH_TOOLS_CHECK_CHECK_PRINTERS_H_

#include <string>
#include <vector>

#include "site/site_file.h"
#include "tools/check/index_coverage.h"
#include "tools/check/listing_report.h"

namespace areasearch {

// The reports for people: a line per page, a line per row, a line per warning
// in the form "path:line: warning: message".
std::string FormatCheckText(const std::vector<ListingReport>& reports);
// The same as one JSON document. Bytes from 128 to 255 in texts, which carry
// no character set, are written as the code points U+0080 to U+00FF (but for
// a site's areas, whose texts are UTF-8). With `site`, the document starts
// with the site file's path and errors, "index" follows the pages where the site file
// names an index, and `exit_code` is `site_exit_code`.
struct SiteFileFindings {
  std::string path;
  std::vector<SiteFileError> errors;
  int exit_code = 0;
  const IndexCoverage* index = nullptr;
};
std::string FormatCheckJson(const std::vector<ListingReport>& reports,
                            const SiteFileFindings* site = nullptr);
// One line per page: its path (after its area's ID, for a site's areas) and its count of rows
// and warnings, or its error.
std::string FormatCheckSummary(const std::vector<ListingReport>& reports);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_CHECK_CHECK_PRINTERS_H_
