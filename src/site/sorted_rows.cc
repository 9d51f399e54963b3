/*
 * Builds and ranks the sort keys of result rows. SortedName bounds a name's fold to
 * kSortedNameBytes, and KeyOf fills a RowKey for one order. ComesBefore puts rows without a value
 * last, larger values first and names in byte order, with ties settled by the order met.
 */
#include "site/sorted_rows.h"

#include <utility>

#include "webtext/fold.h"
#include "webtext/utf8.h"

namespace areasearch {

std::string SortedName(std::string_view name) {
  std::string folded;
  webtext::FoldStream stream;
  stream.Start(&name, 1, false, 0);
  // Reading stops once more than kSortedNameBytes bytes are folded, so a name whose fold keeps
  // growing takes bounded room.
  while (folded.size() <= kSortedNameBytes && stream.Next()) {
    folded.append(stream.text().substr(stream.fresh()));
  }
  if (folded.size() > kSortedNameBytes) {
    folded.resize(
        webtext::WithoutCutCharacter(std::string_view(folded).substr(0, kSortedNameBytes)));
  }
  return folded;
}

RowKey KeyOf(SortOrder order, std::optional<Day> day, std::optional<std::uint64_t> size,
             std::string folded_name, std::uint64_t met) {
  RowKey key;
  key.met = met;
  switch (order) {
    case SortOrder::kNew:
      key.missing = !day;
      // Days from year 1 on are above -2^31; shifted, they keep their order unsigned.
      if (day)
        key.value = static_cast<std::uint64_t>(static_cast<std::int64_t>(*day) + (1ll << 31));
      break;
    case SortOrder::kSize:
      key.missing = !size;
      if (size) key.value = *size;
      break;
    case SortOrder::kName:
      key.name = std::move(folded_name);
      break;
    // Under kPage the key keeps only met, so rows compare by the order met alone.
    case SortOrder::kPage:
      break;
  }
  return key;
}

bool ComesBefore(SortOrder order, const RowKey& a, const RowKey& b) {
  if (a.missing != b.missing) return b.missing;
  if (order == SortOrder::kName) {
    // UTF-8 compared byte by byte is in code point order.
    const int compared = a.name.compare(b.name);
    if (compared != 0) return compared < 0;
  } else if (a.value != b.value) {
    // Larger values come first: a later day under kNew, a bigger size under kSize.
    return a.value > b.value;
  }
  return a.met < b.met;
}

}  // namespace areasearch
