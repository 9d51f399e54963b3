#include "request/request_origin.h"

#include "text/text.h"

namespace areasearch {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerByte(a[i]) != LowerByte(b[i])) return false;
  }
  return true;
}

// The origin names the host behind one of the two schemes of the web.
bool NamesHost(std::string_view origin, std::string_view host) {
  if (host.empty()) return false;
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (origin.substr(0, scheme.size()) == scheme &&
        SameIgnoringCase(origin.substr(scheme.size()), host)) {
      return true;
    }
  }
  return false;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsListed(std::string_view origin, std::string_view list) {
  while (!list.empty()) {
    while (!list.empty() && IsBlank(list.front())) list.remove_prefix(1);
    std::size_t end = 0;
    while (end < list.size() && !IsBlank(list[end])) ++end;
    if (end > 0 && SameIgnoringCase(list.substr(0, end), origin)) return true;
    list.remove_prefix(end);
  }
  return false;
}

}  // namespace

bool IsFromThisSite(const RequestOrigin& request) {
  if (request.origin.empty()) return true;
  if (request.origin == "null") return false;
  return NamesHost(request.origin, request.host) ||
         IsListed(request.origin, request.allowed_origins);
}

std::string OtherSiteLine(const RequestOrigin& request) {
  std::string line = "request from another site refused: origin ";
  line.append(request.origin);
  line += ", host ";
  line.append(request.host);
  line += " (AREASEARCH_ORIGINS lists the other sites allowed to post)";
  return line;
}

}  // namespace areasearch
