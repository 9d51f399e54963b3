#ifndef AREASEARCH_SITE_SHOWN_BOUNDS_H_
#define AREASEARCH_SITE_SHOWN_BOUNDS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "site/matcher.h"

namespace areasearch::site {

// How much of a row a page shows, counted in the bytes it writes (HTML-escaped, with its
// marks and line breaks), so that a page of 100 rows stays within 100 * 8 KB whatever the
// listing holds. A text cut short ends in "…".
inline constexpr std::size_t kShownNameBytes = 1024;
inline constexpr std::size_t kShownCellBytes = 256;
inline constexpr std::size_t kShownDescriptionBytes = 4096;
// A link longer than this is not written: the name is shown without it.
inline constexpr std::size_t kShownLinkBytes = 2048;

inline constexpr std::string_view kCutMark = "\xE2\x80\xA6";  // "…"

// The bytes the HTML escaping of `text` writes.
std::size_t EscapedSize(std::string_view text);

// Cuts texts in order against one budget of written bytes: each text's marks (within it,
// in order) cost the tags they write, a text after the first the line break before it.
// A text that does not fit whole is cut at a character boundary, its marks cut with it,
// and "…" added; the texts after it are dropped. Returns how many texts are kept; with
// `already_cut` (the texts are the start of longer ones) a "…" ends the last one kept.
std::size_t CutToBudget(std::vector<std::string>& texts, std::size_t count,
                        std::vector<std::vector<Mark>>& marks, std::size_t budget,
                        bool already_cut);

// The first bytes of `text`, at most `limit`, cut at a character boundary.
std::string_view FirstBytes(std::string_view text, std::size_t limit);

}  // namespace areasearch::site

#endif  // AREASEARCH_SITE_SHOWN_BOUNDS_H_
