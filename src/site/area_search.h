#ifndef AREASEARCH_SITE_AREA_SEARCH_H_
#define AREASEARCH_SITE_AREA_SEARCH_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/access_policy.h"
#include "site/matcher.h"
#include "site/query.h"
#include "site/row_dates.h"
#include "site/site_file.h"
#include "text/text_io.h"

namespace areasearch::index {
class SiteIndex;
}  // namespace areasearch::index

namespace areasearch::site {

inline constexpr std::size_t kResultsPerPage = 100;

// A matching row on the page shown, its texts as shown.
struct ShownRow {
  const SiteArea* area = nullptr;
  std::string name;
  std::vector<Mark> name_marks;
  // The row's link; nothing where the page shows its name without one.
  std::optional<std::string> link;
  std::string date;
  std::optional<Day> day;  // the day its date names, in its area's order
  std::string size;
  std::vector<std::string> description;
  std::vector<std::vector<Mark>> description_marks;
};

// What the search of one chosen area gave.
struct AreaOutcome {
  const SiteArea* area = nullptr;
  // The area's matches, counted; only those on the page shown are kept.
  std::size_t matches = 0;
  std::vector<ShownRow> shown;
  // With two or more terms, while no row matched all of them: for each term, the rows
  // that hold it on its own.
  std::vector<std::size_t> term_counts;
  // Passed over: why, for the operator.
  bool skipped = false;
  std::string reason;
  // The stamp of the listing as its open took it; nothing where it was not opened.
  std::optional<Platform::FileStamp> stamp;
};

struct SearchOutcome {
  std::vector<AreaOutcome> areas;
  std::size_t total = 0;
  // The areas passed over because max_bytes was reached.
  bool limit_reached = false;
  // With a sort other than page: the page's rows of all areas, in sorted order (the areas'
  // own `shown` stay empty).
  std::vector<ShownRow> sorted;
  // With two or more terms and no match: for each term, the rows of the areas searched
  // that hold it on its own (and pass `since`).
  std::vector<std::size_t> term_counts;
  // Why the index failed during the search; empty otherwise. The area where it failed and
  // those after it were then read live.
  std::string index_failure;
  bool AllSkipped() const;
};

// Reads each chosen area's listing once, in the order given, and keeps the
// matching rows (dated on or after query.since's day, where given) of page
// `query.page`, in page order or sorted as query.sort says; every listing lies inside the allowed
// root, judged and opened by `policy` and read line by line through `io`,
// and at most site.max_bytes bytes of listings are read. A listing that
// cannot be opened, read or closed is passed over, with its reason; its error
// is not left pending in `io`. An area that `index`
// covers as its listing is now (the stamp of the file opened) is answered from it, with the
// same outcome. An index that fails on the way is as none from the area where it failed:
// that area's rows from it are taken back, and it and the rest are read live.
SearchOutcome SearchAreas(AccessPolicy& policy, TextIo& io, std::string_view site_file,
                          const Site& site, const std::vector<const SiteArea*>& chosen,
                          const SiteQuery& query, index::SiteIndex* index = nullptr);

}  // namespace areasearch::site

#endif  // AREASEARCH_SITE_AREA_SEARCH_H_
