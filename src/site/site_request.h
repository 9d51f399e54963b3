#ifndef AREASEARCH_SITE_SITE_REQUEST_H_
#define AREASEARCH_SITE_SITE_REQUEST_H_

#include "platform/access_policy.h"
#include "platform/platform.h"
#include "text/text_io.h"

namespace areasearch::site {

// Whether the request is a site-search request: AREASEARCH_SITE is set and
// not empty, and the method is GET or HEAD. Any other request is the classic
// one, for which the site file is never opened.
bool IsSiteRequest(Platform& platform);

// Answers a site-search request from the environment alone (standard input
// is never read) and ends the process with exit code 0; a failure (memory
// running out, an input or output error) answers 500 with the page that says
// search is not available, if no byte of the answer was written yet, and ends
// it with exit code 1. The site file is read
// through `platform`; `policy` (over `platform`) says whether any listing may
// be read; the answer is written through `io`.
[[noreturn]] void RunSiteSearch(Platform& platform, AccessPolicy& policy, TextIo& io);

}  // namespace areasearch::site

#endif  // AREASEARCH_SITE_SITE_REQUEST_H_
