#include "tools/check/index_coverage.h"

#include <memory>

#include "site/index/site_index.h"

namespace areasearch {

std::vector<std::string> IndexCoverageLines(Platform& platform, std::string_view site_path,
                                            const Site& site) {
  std::vector<std::string> lines;
  if (site.index.empty()) return lines;
  const std::string path = SiteIndexPath(site_path, site.index);
  std::string why;
  const std::unique_ptr<index::SiteIndex> index = index::SiteIndex::Open(path, why);
  if (!index) {
    lines.push_back("index " + path + " " + why + "; site search reads every area live");
    return lines;
  }
  for (const SiteArea& area : site.areas) {
    const std::string line = "index " + path + ": area " + area.id;
    switch (index->Covers(area, platform.StampOf(AreaListingPath(site_path, area.listing)))) {
      case index::Coverage::kCovered:
        lines.push_back(line + " covered, " + std::to_string(index->Find(area)->row_count) +
                        " rows");
        break;
      case index::Coverage::kChanged:
        lines.push_back(line +
                        " not covered: its listing or settings changed since the index was "
                        "made; site search reads it live (run areasearch-index)");
        break;
      case index::Coverage::kNew:
        lines.push_back(line +
                        " not covered: not in the index; site search reads it live (run "
                        "areasearch-index)");
        break;
    }
  }
  return lines;
}

}  // namespace areasearch
