#ifndef AREASEARCH_TOOLS_FORM_SITE_FORM_H_
#define AREASEARCH_TOOLS_FORM_SITE_FORM_H_

#include <string>
#include <string_view>

#include "site/site_file.h"

namespace areasearch {

// The HTML of the site-search form to paste into a site's own pages, lines ending in LF:
// a GET form to `action` that sends UTF-8, a labelled search field "q", the area choice
// ("All areas" and every area of the site, in file order) and the one-line help. With
// `page`, a whole HTML page around it, headed by the site's title, with a link to every
// area's listing page. The HTML is ASCII: every character above it is written as a
// character reference, so that it can go into a page of any character set (old pages are
// often windows-1252).
std::string MakeSiteSearchForm(const Site& site, std::string_view action, bool page = false);

// `text` (UTF-8) escaped for HTML, each character above ASCII as "&#N;".
std::string AsciiMarkupText(std::string_view text);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_FORM_SITE_FORM_H_
