#ifndef AREASEARCH_TOOLS_UNFOUND_ROWS_H_
#define AREASEARCH_TOOLS_UNFOUND_ROWS_H_

#include <string_view>

namespace areasearch {

// Why a row without description text is one that no search of its area
// finds, as areasearch-check and areasearch-listing both say it: the area's
// form search looks only at descriptions (site search, which also looks at
// names, finds it by its name alone).
inline constexpr std::string_view kUnfoundRow =
    "the area's search looks only at descriptions, so no search of the area finds it (site "
    "search finds it by its name alone)";
inline constexpr std::string_view kUnfoundRows =
    "the area's search looks only at descriptions, so no search of the area finds them (site "
    "search finds them by their names alone)";

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_UNFOUND_ROWS_H_
