#ifndef AREASEARCH_TOOLS_FORM_SITE_FORM_H_
#define AREASEARCH_TOOLS_FORM_SITE_FORM_H_

#include <string>
#include <string_view>

#include "site/site_file.h"

namespace areasearch {

// The HTML of the site-search form to paste into a site's own pages, lines ending in LF:
// a GET form to `action` that sends UTF-8, a labelled search field "q", the area choice
// ("All areas" and every area of the site, in file order) and the one-line help.
std::string MakeSiteSearchForm(const Site& site, std::string_view action);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_FORM_SITE_FORM_H_
