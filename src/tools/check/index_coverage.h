#ifndef AREASEARCH_TOOLS_CHECK_INDEX_COVERAGE_H_
#define AREASEARCH_TOOLS_CHECK_INDEX_COVERAGE_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "site/site_file.h"

namespace areasearch {

// areasearch-check --site's lines on the site's index, where the site file names one: for
// each area, whether the index covers it as its listing is now, or why not (its listing or
// settings changed since the index was made, or the area is new); or why the index cannot
// be used. Nothing when the site file names no index.
std::vector<std::string> IndexCoverageLines(Platform& platform, std::string_view site_path,
                                            const Site& site);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_CHECK_INDEX_COVERAGE_H_
