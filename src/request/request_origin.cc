/*
 * Decides whether a request's Origin header may be answered, and writes the operator's line when
 * it may not. IsFromThisSite settles two cases first: an empty origin passes and "null" is
 * refused. Otherwise it tries NamesHost with the request's own scheme and then IsListed over the
 * operator's blank-separated list. OtherSiteLine calls NamesHost again with the other scheme, so
 * that the line can say when the origin was this host reached by the other scheme.
 */
#include "request/request_origin.h"

#include "text/text.h"
#include "webtext/ascii.h"

namespace areasearch {
namespace {

// The origin names the host behind the scheme, as "scheme://host".
bool NamesHost(std::string_view origin, std::string_view scheme, std::string_view host) {
  if (host.empty() || origin.substr(0, scheme.size()) != scheme) return false;
  origin.remove_prefix(scheme.size());
  // Everything after "://" must equal the whole host, port included, so
  // "example.org.evil.example", "example.org:8081" or a trailing slash fails.
  return origin.substr(0, 3) == "://" && webtext::SameWithoutCase(origin.substr(3), host);
}

// The other scheme of the web, for the line about an origin that names the
// host behind it.
std::string_view OtherScheme(std::string_view scheme) {
  return scheme == "https" ? "http" : "https";
}

// Walks the list one token at a time: it skips blanks and tabs, takes the run up to the next
// blank, and compares that whole token with the origin. A token that is a prefix of the origin, or
// longer than it, never matches.
bool IsListed(std::string_view origin, std::string_view list) {
  while (!list.empty()) {
    while (!list.empty() && webtext::IsSpaceOrTab(list.front())) list.remove_prefix(1);
    std::size_t end = 0;
    while (end < list.size() && !webtext::IsSpaceOrTab(list[end])) ++end;
    // end is 0 only when blanks ran to the end of the list, as with "   ", so an empty token is
    // never compared.
    if (end > 0 && webtext::SameWithoutCase(list.substr(0, end), origin)) return true;
    list.remove_prefix(end);
  }
  return false;
}

}  // namespace

std::string_view RequestScheme(std::string_view https, std::string_view request_scheme) {
  return webtext::SameWithoutCase(https, "on") || webtext::SameWithoutCase(request_scheme, "https")
             ? "https"
             : "http";
}

bool IsFromThisSite(const RequestOrigin& request) {
  if (request.origin.empty()) return true;
  // Checked before the allowed list, so "null" is refused even when the operator lists it.
  if (request.origin == "null") return false;
  return NamesHost(request.origin, request.scheme, request.host) ||
         IsListed(request.origin, request.allowed_origins);
}

std::string OtherSiteLine(const RequestOrigin& request) {
  std::string line = "request from another site refused: origin ";
  line.append(request.origin);
  line += ", host ";
  line.append(request.host);
  if (NamesHost(request.origin, OtherScheme(request.scheme), request.host)) {
    line += ", but the request came by ";
    line.append(request.scheme);
  }
  line += " (AREASEARCH_ORIGINS lists the other sites allowed to post)";
  return line;
}

}  // namespace areasearch
