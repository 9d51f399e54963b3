#include "tools/check/site_dates_check.h"

#include <optional>

#include "catalogue/listing_reader.h"
#include "platform/access_policy.h"
#include "site/row_dates.h"
#include "site/row_text.h"
#include "text/text_io.h"
#include "tools/site_file_reading.h"

namespace areasearch {
namespace {

// Counts the rows whose date cell, as site search shows it, names a day in the area's order,
// and keeps the first row that has none.
class DateCounter final : public EntrySink {
 public:
  explicit DateCounter(const SiteArea& area) : area_(area) {}

  void TakeRow(ListingRow& row) override {
    ++rows_;
    builder_.StartRow(row.anchor_line, row.target, row.date, row.size, area_.charset, text_);
    if (ReadDay(text_.date, area_.dates)) {
      ++dated_;
    } else if (!undated_name_) {
      undated_name_ = text_.name;
      undated_date_ = text_.date;
    }
  }

  std::size_t rows() const { return rows_; }
  std::size_t dated() const { return dated_; }
  const std::optional<std::string>& undated_name() const { return undated_name_; }
  const std::string& undated_date() const { return undated_date_; }

 private:
  const SiteArea& area_;
  RowTextBuilder builder_;
  RowText text_;
  std::size_t rows_ = 0;
  std::size_t dated_ = 0;
  std::optional<std::string> undated_name_;
  std::string undated_date_;
};

std::string Quoted(std::string_view text) {
  std::string out(1, '"');
  out.append(text).push_back('"');
  return out;
}

}  // namespace

SiteDatesReport CheckSiteDates(Platform& platform, std::string_view site_path, const Site& site) {
  SiteDatesReport report;
  AccessPolicy policy(platform);
  std::uint64_t total = 0;
  for (const SiteArea& area : site.areas) {
    const std::string path = AreaListingPath(site_path, area.listing);
    if (const std::optional<Platform::FileStamp> stamp = platform.StampOf(path)) {
      total += stamp->size;
    }
    if (path.find_first_of("*?") != std::string::npos || !policy.JudgeListing(path).there()) {
      continue;
    }
    TextIo io(policy);
    DateCounter counter(area);
    ReadListing(policy, io, path, counter);
    const std::string order(DateOrderName(area.dates));
    std::string prefix = "area ";
    prefix.append(area.id).append(": ");
    report.lines.push_back(prefix + std::to_string(counter.dated()) + " of " +
                           std::to_string(counter.rows()) + " rows have a date read as " + order);
    if (counter.rows() != 0 && counter.dated() * 10 < counter.rows() * 9 &&
        counter.undated_name()) {
      report.warned = true;
      report.lines.push_back(
          prefix + "warning: fewer than 9 in 10 rows have a date that site search reads as " +
          order + " (the row " + Quoted(*counter.undated_name()) + " has the date " +
          Quoted(counter.undated_date()) +
          "): such rows never show in a what's-new list and sort last by date; if the page "
          "writes its dates in another order, set \"dates = mdy\" or \"dates = dmy\" in the "
          "area's section");
    }
  }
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
