#ifndef AREASEARCH_SEARCH_DESCRIPTION_SEARCH_H_
#define AREASEARCH_SEARCH_DESCRIPTION_SEARCH_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "catalogue/file_obj.h"
#include "catalogue/text_list.h"
#include "text/text_file.h"
#include "text/text_io.h"

namespace areasearch {

// Tells whether one of a description's lines holds the target, letters A to Z
// compared without regard to case. An empty target is in no line.
class DescriptionMatcher final {
 public:
  explicit DescriptionMatcher(std::string_view target);
  bool Holds(TextListView desc);

 private:
  std::string lowered_target_;
  // The position in the target of the byte that is looked for first: the
  // one least common in ordinary text, so that the whole target has to be
  // compared at few places.
  std::size_t anchor_ = 0;
  // Room for a lowered description, reused from one call to the next.
  std::string scratch_;
};

// Reads the listing page at `path` and appends to `found` a copy of every row
// whose description holds `target`, with all of its lines as stored, in page
// order. Gives the number of rows the page held, matching or not. Only the
// matching rows are ever kept, so memory grows with the answer, not with the
// page.
std::size_t SearchListing(TextIo& io, TTextFile& listing_file, std::string_view path,
                          std::string_view target, TFileObjList& found);

// The same search over entries already loaded: appends to `found` a copy of
// every entry of `all` that matches. Does nothing when no list is given.
void SearchDescriptions(const TFileObjList* all, TFileObjList& found, std::string_view target);

}  // namespace areasearch

#endif  // AREASEARCH_SEARCH_DESCRIPTION_SEARCH_H_
