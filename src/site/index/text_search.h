#ifndef AREASEARCH_SITE_INDEX_TEXT_SEARCH_H_
#define AREASEARCH_SITE_INDEX_TEXT_SEARCH_H_

#include <cstddef>
#include <string_view>

namespace areasearch::index {

// Where the first occurrence of `pattern` (not empty) in `text` at or after `from` starts;
// npos when there is none. Byte for byte; vectors pick the places where the pattern's first
// and last bytes stand at its length apart, and only those are compared whole.
std::size_t FindBytes(std::string_view text, std::size_t from, std::string_view pattern);

}  // namespace areasearch::index

#endif  // AREASEARCH_SITE_INDEX_TEXT_SEARCH_H_
