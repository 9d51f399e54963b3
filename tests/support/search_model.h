#ifndef AREASEARCH_TESTS_SUPPORT_SEARCH_MODEL_H_
#define AREASEARCH_TESTS_SUPPORT_SEARCH_MODEL_H_

#include <string>
#include <string_view>

#include "catalogue/file_obj.h"
#include "text/text.h"

namespace areasearch::testing {

// The description search by its plain definition, the model that the
// program's search is held to: an entry matches when the lowered target, not
// empty, is found by TextFind in one of its lowered description lines.
inline bool ModelMatches(const TFileObj& entry, std::string_view target) {
  const std::string lowered_target = TextLower(target);
  for (std::size_t i = 0; i < entry.Desc.Count(); ++i) {
    if (TextFind(lowered_target, TextLower(entry.Desc.Text(i))) > 0) return true;
  }
  return false;
}

// Appends to `found` a copy of every entry of `all` that matches, with all
// of its lines as stored. Does nothing when no list is given.
inline void SearchDescriptions(const TFileObjList* all, TFileObjList& found,
                               std::string_view target) {
  if (all == nullptr) return;
  for (std::size_t i = 0; i < all->Count(); ++i) {
    const TFileObj& entry = all->Object(i);
    if (ModelMatches(entry, target)) {
      found.Append(entry.LinkDir, entry.Name, entry.Date, entry.Size, entry.Desc);
    }
  }
}

}  // namespace areasearch::testing

#endif  // AREASEARCH_TESTS_SUPPORT_SEARCH_MODEL_H_
