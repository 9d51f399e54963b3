#ifndef AREASEARCH_TOOLS_CHECK_INDEX_COVERAGE_H_
#define AREASEARCH_TOOLS_CHECK_INDEX_COVERAGE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "site/index/site_index.h"
#include "site/site_file.h"

namespace areasearch {

// How the site's index stands to each area, as areasearch-check --site reports it.
struct IndexCoverage {
  struct Area {
    std::string id;
    index::Coverage coverage = index::Coverage::kNew;
    std::int64_t rows = 0;  // the rows the index holds of a covered area
  };
  std::string path;         // the index file; empty when the site file names no index
  std::string unusable;     // why the index cannot be used; empty when it can
  std::vector<Area> areas;  // every area of the site file, in its order, when usable
};

// Opens the index that the site file names, if any, and sees which areas it covers as
// their listings are now.
IndexCoverage CheckIndexCoverage(Platform& platform, std::string_view site_path, const Site& site);

// areasearch-check --site's lines on the site's index: for each area, whether the index
// covers it as its listing is now, or why not (its listing or settings changed since the
// index was made, or the area is new); or why the index cannot be used. Nothing when the
// site file names no index.
std::vector<std::string> IndexCoverageLines(const IndexCoverage& coverage);

// The same as the field "index" of the check's JSON document, at the depth of "pages", with
// the comma and line feed that follow it; nothing when the site file names no index.
void AppendIndexCoverageJson(std::string& out, const IndexCoverage& coverage);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_CHECK_INDEX_COVERAGE_H_
