#ifndef AREASEARCH_SITE_SORTED_ROWS_PACKED_H_
#define AREASEARCH_SITE_SORTED_ROWS_PACKED_H_

#include <optional>
#include <string>

#include "site/area_search.h"
#include "site/row_dates.h"
#include "site/sorted_rows.h"

namespace areasearch {
namespace site {

// A shown row as a sorted answer keeps it, up to page x 100 of them: its texts end to end in
// one block of bytes, each after its length, and its marks as the distances between them,
// in numbers of a byte or two, so that a row takes no more than the bytes a page writes of it
// (shown_bounds.h), however many lines and marks it has.
struct PackedShownRow {
  const SiteArea* area = nullptr;
  std::optional<Day> day;
  std::string bytes;
};

PackedShownRow PackShownRow(const ShownRow& row);
ShownRow UnpackShownRow(const PackedShownRow& packed);

}  // namespace site

template <>
struct RowPacking<site::ShownRow> {
  using Packed = site::PackedShownRow;
  static Packed Pack(const site::ShownRow& row) { return site::PackShownRow(row); }
  static site::ShownRow Unpack(const Packed& packed) { return site::UnpackShownRow(packed); }
};

}  // namespace areasearch

#endif  // AREASEARCH_SITE_SORTED_ROWS_PACKED_H_
