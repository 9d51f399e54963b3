#ifndef AREASEARCH_SEARCH_DESCRIPTION_SEARCH_H_
#define AREASEARCH_SEARCH_DESCRIPTION_SEARCH_H_

#include <string>
#include <string_view>

#include "catalogue/file_obj.h"

namespace areasearch {

// Appends to `found` a copy of every entry of `all` one of whose description
// lines holds `target`, letters A to Z compared without regard to case. Each
// entry is copied at most once, with all of its lines as stored.
void SearchDescriptions(const TFileObjList* all, TFileObjList& found, std::string_view target);

// Searches `all` into `found` and sets `match_count_text` to the number of
// copies; true when there is at least one.
bool FindMatches(const TFileObjList& all, TFileObjList& found, std::string_view target,
                 std::string& match_count_text);

}  // namespace areasearch

#endif  // AREASEARCH_SEARCH_DESCRIPTION_SEARCH_H_
