/*
 * Builds an IndexCoverage from a site file and renders it two ways. The result is empty when the
 * site file names no index, and holds only the reason when the index cannot be opened. Otherwise
 * it holds one entry per area, in the site file's order, with its coverage and, for a covered
 * area, its row count. IndexCoverageLines turns that struct into text lines, and
 * AppendIndexCoverageJson into a JSON field.
 */
#include "tools/check/index_coverage.h"

#include <memory>

#include "tools/check/quoted_text.h"

namespace areasearch {
namespace {

// The JSON name of why an area is not covered.
std::string_view CoverageName(index::Coverage coverage) {
  switch (coverage) {
    case index::Coverage::kCovered:
      return "covered";
    case index::Coverage::kChanged:
      return "changed";
    case index::Coverage::kNew:
      return "new";
  }
  // Reached only for a value none of the cases name, which is reported as "new".
  return "new";
}

}  // namespace

IndexCoverage CheckIndexCoverage(Platform& platform, std::string_view site_path, const Site& site) {
  IndexCoverage coverage;
  if (site.index.empty()) return coverage;
  coverage.path = SiteIndexPath(site_path, site.index);
  std::string why;
  const std::unique_ptr<index::SiteIndex> index = index::SiteIndex::Open(coverage.path, why);
  if (!index) {
    coverage.unusable = why;
    return coverage;
  }
  for (const SiteArea& area : site.areas) {
    IndexCoverage::Area& covered = coverage.areas.emplace_back();
    covered.id = area.id;
    // Coverage is judged against the stamp of the area's listing as it is now on disk.
    covered.coverage =
        index->Covers(area, platform.StampOf(AreaListingPath(site_path, area.listing)));
    // Find is dereferenced only for an area the index reports as covered.
    if (covered.coverage == index::Coverage::kCovered) covered.rows = index->Find(area)->row_count;
  }
  return coverage;
}

std::vector<std::string> IndexCoverageLines(const IndexCoverage& coverage) {
  std::vector<std::string> lines;
  if (coverage.path.empty()) return lines;
  const std::string& path = coverage.path;
  // An unusable index yields this one line; the areas list is empty then.
  if (!coverage.unusable.empty()) {
    lines.push_back("index " + path + " " + coverage.unusable +
                    "; site search reads every area live");
    return lines;
  }
  for (const IndexCoverage::Area& area : coverage.areas) {
    const std::string line = "index " + path + ": area " + area.id;
    switch (area.coverage) {
      case index::Coverage::kCovered:
        lines.push_back(line + " covered, " + std::to_string(area.rows) + " rows");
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

void AppendIndexCoverageJson(std::string& out, const IndexCoverage& coverage) {
  if (coverage.path.empty()) return;
  out += "  \"index\": {\n    \"path\": ";
  AppendQuoted(out, coverage.path, QuoteStyle::kJson);
  out += ",\n    \"usable\": ";
  // "usable" is true exactly when no reason was recorded.
  out += coverage.unusable.empty() ? "true" : "false";
  if (!coverage.unusable.empty()) {
    out += ",\n    \"error\": ";
    AppendQuoted(out, coverage.unusable, QuoteStyle::kJson);
  }
  out += ",\n    \"areas\": [";
  for (std::size_t i = 0; i < coverage.areas.size(); ++i) {
    const IndexCoverage::Area& area = coverage.areas[i];
    // Only the first entry opens without a leading comma.
    out += i == 0 ? "\n      {\"area\": " : ",\n      {\"area\": ";
    AppendQuoted(out, area.id, QuoteStyle::kJson);
    out += ", \"coverage\": \"";
    out += CoverageName(area.coverage);
    out += '"';
    if (area.coverage == index::Coverage::kCovered) {
      out += ", \"rows\": " + std::to_string(area.rows);
    }
    out += '}';
  }
  // With no areas this writes "[]" on the same line; otherwise the bracket closes on its own line.
  // Either way the trailing comma and line feed let the next field follow.
  out += coverage.areas.empty() ? "]\n  },\n" : "\n    ]\n  },\n";
}

}  // namespace areasearch
