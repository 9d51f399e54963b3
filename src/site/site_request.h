#ifndef AREASEARCH_SITE_SITE_REQUEST_H_
#define AREASEARCH_SITE_SITE_REQUEST_H_

#include <optional>
#include <string>

#include "platform/access_policy.h"
#include "platform/platform.h"
#include "text/failure.h"
#include "text/text_io.h"

namespace areasearch::site {

// Whether the request is a site-search request: AREASEARCH_SITE is set and
// not empty, and the method is GET or HEAD. Any other request is the classic
// one, for which the site file is never opened.
bool IsSiteRequest(Platform& platform);

// How a site-search run ends, for the driver that ends the process: with
// exit code 0 once the answer was sent whole, or with a failure (memory
// running out, an output error at its check site) and exit code 1.
struct SiteRunEnd {
  bool out_of_memory = false;
  IoError error;
  // What a failure writes in place of the failure report: the page that
  // says search is not available, with its status 500 and headers, when no
  // byte of the answer was written yet, else nothing (empty); the report
  // itself when no such page could be made (nothing here).
  std::optional<std::string> answer_in_place;
};

// Answers a site-search request from the environment alone (standard input
// is never read): makes one answer and writes it once. The site file is read
// through `platform`; every listing is judged and opened by `policy` (over
// `platform`); the answer is written through `io`. Never ends the process.
SiteRunEnd RunSiteSearch(Platform& platform, AccessPolicy& policy, TextIo& io);

}  // namespace areasearch::site

#endif  // AREASEARCH_SITE_SITE_REQUEST_H_
