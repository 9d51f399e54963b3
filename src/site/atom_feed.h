#ifndef AREASEARCH_SITE_ATOM_FEED_H_
#define AREASEARCH_SITE_ATOM_FEED_H_

#include <string>
#include <string_view>

#include "site/answer_output.h"
#include "site/area_search.h"
#include "site/query.h"
#include "site/site_file.h"

namespace areasearch::site {

// Where the feed is and what it answers: the program's address (the site's `address` and
// SCRIPT_NAME) and the request's query string as given.
struct FeedPlace {
  std::string_view script_name;
  std::string_view query_string;
};

// The Atom 1.0 feed (RFC 4287) of a search sorted newest first: the feed's title (the
// site title and the query or the day it counts from), id and rel="self" link (its own
// address), rel="alternate" link (the HTML answer of the same query), updated (the newest
// entry's day at 00:00:00Z, or 1970-01-01T00:00:00Z), the site as author; an entry per
// row that has both a link and a day: its name, its link made absolute with the address,
// an id of that link (up to any "#") with "#" and the day, the day at 00:00:00Z, the
// description lines joined by line feeds, and its area as a category. The site has an
// address.
void WriteAtomFeed(AnswerOutput& out, const Site& site, const SiteQuery& query,
                   const FeedPlace& place, const SearchOutcome& outcome);

// Text for XML: escaped as for HTML, and each control character that XML 1.0 cannot
// hold (below U+0020 other than tab, line feed and carriage return) as U+FFFD.
std::string XmlText(std::string_view text);

}  // namespace areasearch::site

#endif  // AREASEARCH_SITE_ATOM_FEED_H_
