#ifndef AREASEARCH_SITE_CONDITIONAL_ANSWER_H_
#define AREASEARCH_SITE_CONDITIONAL_ANSWER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace areasearch::site {

// What a search's answer depends on, as a cache sees it: the newest modification time of
// the site file and the chosen listings, and a weak entity tag of every file's time and
// size, the query string and, for a since counted back from today, today's day.
struct Validators {
  std::string etag;           // W/"…"
  std::string last_modified;  // an HTTP date
  std::int64_t modified_seconds = 0;
};

// `stamps`: the site file's first, then each chosen listing's (nothing for a file whose
// stamp could not be taken). `day` is -1 when the answer does not change with the day.
Validators MakeValidators(const std::vector<std::optional<Platform::FileStamp>>& stamps,
                          std::string_view query_string, std::int64_t day);

// Whether a request with these headers (empty when absent) may be answered 304: an
// If-None-Match that lists the tag (weakly compared) or "*"; else, where `by_time` allows,
// an If-Modified-Since (an HTTP date) not before the last modification.
bool NotModified(const Validators& validators, std::string_view if_none_match,
                 std::string_view if_modified_since, bool by_time);

// Seconds since 1970-01-01T00:00:00Z as an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT").
std::string HttpDate(std::int64_t seconds);
// An HTTP date in that form; nothing for any other text.
std::optional<std::int64_t> ReadHttpDate(std::string_view text);

}  // namespace areasearch::site

#endif  // AREASEARCH_SITE_CONDITIONAL_ANSWER_H_
