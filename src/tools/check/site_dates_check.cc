/*
 * Builds the dates-and-size part of the --site check from listings already read. For each area it
 * counts the rows whose date ReadDay accepts in the area's date order, and warns where fewer than
 * nine in ten do. It also sums every listing's stamp size to compare with the site's max_bytes.
 * Report i belongs to area i.
 */
#include "tools/check/site_dates_check.h"

#include <optional>

#include "platform/path_text.h"
#include "site/row_dates.h"
#include "tools/site_file_reading.h"

namespace areasearch {
namespace {

std::string Quoted(std::string_view text) {
  std::string out(1, '"');
  out.append(text).push_back('"');
  return out;
}

}  // namespace

SiteDatesReport CheckSiteDates(Platform& platform, std::string_view site_path, const Site& site,
                               const std::vector<ListingReport>& reports) {
  SiteDatesReport report;
  // Summed before the check below, so areas skipped for dates still count; a listing without a
  // stamp adds nothing.
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < site.areas.size(); ++i) {
    const SiteArea& area = site.areas[i];
    const std::string path = AreaListingPath(site_path, area.listing);
    if (const std::optional<Platform::FileStamp> stamp = platform.StampOf(path)) {
      total += stamp->size;
    }
    // Only a listing that site search reads: one the check read with site search's texts,
    // and never a path with a wildcard, which site search refuses.
    if (i >= reports.size() || !reports[i].readable || !reports[i].texts_utf8 ||
        HasWildcard(path)) {
      continue;
    }
    const std::vector<CheckedRow>& rows = reports[i].rows;
    std::size_t dated = 0;
    // The first row whose date does not read, quoted in the warning as an example.
    const CheckedRow* undated = nullptr;
    for (const CheckedRow& row : rows) {
      if (ReadDay(row.date, area.dates)) {
        ++dated;
      } else if (undated == nullptr) {
        undated = &row;
      }
    }
    const std::string order(DateOrderName(area.dates));
    std::string prefix = "area ";
    prefix.append(area.id).append(": ");
    report.lines.push_back(prefix + std::to_string(dated) + " of " + std::to_string(rows.size()) +
                           " rows have a date read as " + order);
    // Integer form of dated/rows < 0.9: of 20 rows, 17 dated gives 170 < 180 and warns, while 18
    // gives 180 and does not.
    if (!rows.empty() && dated * 10 < rows.size() * 9 && undated != nullptr) {
      report.warned = true;
      report.lines.push_back(
          prefix + "warning: fewer than 9 in 10 rows have a date that site search reads as " +
          order + " (the row " + Quoted(undated->name) + " has the date " + Quoted(undated->date) +
          "): such rows never show in a what's-new list and sort last by date; if the page "
          "writes its dates in another order, set \"dates = mdy\" or \"dates = dmy\" in the "
          "area's section");
    }
  }
  // Checked once, after every area's size is summed.
  if (total > site.max_bytes) {
    report.warned = true;
    report.lines.push_back("warning: the listings hold " + std::to_string(total) +
                           " bytes together, more than max_bytes (" +
                           std::to_string(site.max_bytes) +
                           "): every search of all areas leaves out the areas past it; raise "
                           "max_bytes in the site file");
  }
  return report;
}

}  // namespace areasearch
