#ifndef AREASEARCH_REQUEST_REQUEST_ORIGIN_H_
#define AREASEARCH_REQUEST_REQUEST_ORIGIN_H_

#include <string>
#include <string_view>

namespace areasearch {

// The environment that decides whether a request came from this site: the
// Origin header as the server passes it (HTTP_ORIGIN), the request's own
// Host header (HTTP_HOST), the operator's list of further origins
// (AREASEARCH_ORIGINS, separated by blanks) and the request's own scheme.
// Unset counts as empty.
struct RequestOrigin {
  std::string_view origin;
  std::string_view host;
  std::string_view allowed_origins;
  // "https" or "http", as RequestScheme gives it.
  std::string_view scheme;
};

// The scheme the request came by, from what CGI servers pass: "https" when
// HTTPS is "on" or REQUEST_SCHEME is "https" (letters in any case), else
// "http".
std::string_view RequestScheme(std::string_view https, std::string_view request_scheme);

// True when the request may be answered. A page on another site can make a
// visitor's browser post to the program and have its own title, search text
// and base URL written into this site's results page; browsers name the
// posting page in the Origin header. So: a request without an origin (a
// shell, an old client, a navigation that sends none) passes; an origin
// passes when it is the request's own scheme, "://" and the host (letters A
// to Z of the host in any case), or when it is one of the allowed origins
// (letters in any case, as scheme and host are). A plain http page of the
// same host does not pass for an https request: a forged one could post
// into the https site's results. "null", the origin of a sandboxed or local
// page, never passes.
bool IsFromThisSite(const RequestOrigin& request);

// The operator's line about a refused request, before the bytes outside
// printable ASCII are escaped.
std::string OtherSiteLine(const RequestOrigin& request);

}  // namespace areasearch

#endif  // AREASEARCH_REQUEST_REQUEST_ORIGIN_H_
