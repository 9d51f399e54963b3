/*
 * Checks the origin rules through tables of cases, then checks both forms of the operator's line
 * and the scheme derived from the HTTPS and REQUEST_SCHEME values.
 */
#include "request/request_origin.h"

#include <gtest/gtest.h>

namespace areasearch {
namespace {

// Each row gives origin, host, allowed list and scheme, in the order of RequestOrigin's fields.
// The verdict follows IsFromThisSite's order: an empty origin passes, "null" fails, then the own
// scheme and host are tried, then the list. Rows such as "host as a prefix of the origin" and
// "listed only as a prefix" check that only whole matches count.
TEST(IsFromThisSite, OriginAgainstHostAndTheAllowedList) {
  const struct {
    const char* name;
    RequestOrigin request;
    bool allowed;
  } cases[] = {
      {"no origin", {"", "example.org", "", "http"}, true},
      {"no origin and no host", {"", "", "", "http"}, true},
      {"same site over http", {"http://example.org", "example.org", "", "http"}, true},
      {"same site over https", {"https://example.org", "example.org", "", "https"}, true},
      // A plain http page could be forged; an https page is not this http site.
      {"http origin for an https request",
       {"http://example.org", "example.org", "", "https"},
       false},
      {"https origin for an http request",
       {"https://example.org", "example.org", "", "http"},
       false},
      {"http origin listed for an https request",
       {"http://example.org", "example.org", "http://example.org", "https"},
       true},
      {"host with a port", {"http://example.org:8080", "example.org:8080", "", "http"}, true},
      {"host letters in another case", {"http://Example.ORG", "example.org", "", "http"}, true},
      {"another port", {"http://example.org:8081", "example.org:8080", "", "http"}, false},
      {"another site", {"http://evil.example", "example.org", "", "http"}, false},
      {"host as a prefix of the origin",
       {"http://example.org.evil.example", "example.org", "", "http"},
       false},
      {"origin as a prefix of the host", {"http://example", "example.org", "", "http"}, false},
      {"trailing slash", {"http://example.org/", "example.org", "", "http"}, false},
      {"another scheme", {"ftp://example.org", "example.org", "", "http"}, false},
      {"scheme in upper case", {"HTTP://example.org", "example.org", "", "http"}, false},
      {"no host", {"http://example.org", "", "", "http"}, false},
      {"null", {"null", "example.org", "", "http"}, false},
      {"null even when listed", {"null", "example.org", "null", "http"}, false},
      {"listed",
       {"https://www.example.org", "example.org", "https://www.example.org", "http"},
       true},
      {"listed among others",
       {"https://b.example", "example.org", " https://a.example\thttps://b.example  ", "http"},
       true},
      {"listed in another case",
       {"https://b.example", "example.org", "HTTPS://B.EXAMPLE", "http"},
       true},
      {"listed only as a prefix",
       {"https://b.example", "example.org", "https://b.exam", "http"},
       false},
      {"listed with more",
       {"https://b.example", "example.org", "https://b.example.evil", "http"},
       false},
      {"list of blanks only", {"https://b.example", "example.org", "   ", "http"}, false},
  };
  // The row's name goes into the failure message, because nothing else in the loop tells the rows
  // apart.
  for (const auto& c : cases) EXPECT_EQ(IsFromThisSite(c.request), c.allowed) << c.name;
}

// An origin of another host gives only the base line and the hint about AREASEARCH_ORIGINS, with
// no word on the scheme.
TEST(OtherSiteLine, NamesOriginAndHost) {
  EXPECT_EQ(OtherSiteLine({"http://evil.example", "example.org", "", "http"}),
            "request from another site refused: origin http://evil.example, host example.org "
            "(AREASEARCH_ORIGINS lists the other sites allowed to post)");
  // This host over http on an https request: NamesHost matches under the other scheme, so the line
  // also says that the request came by https.
  EXPECT_EQ(OtherSiteLine({"http://example.org", "example.org", "", "https"}),
            "request from another site refused: origin http://example.org, host example.org, but "
            "the request came by https (AREASEARCH_ORIGINS lists the other sites allowed to post)");
}

// HTTPS counts only when it is "on", in any case, so "1" or "off" gives http unless REQUEST_SCHEME
// is "https". The row with "off" and "https" shows that either input alone is enough for https.
TEST(RequestScheme, FromHttpsAndRequestScheme) {
  const struct {
    const char* https;
    const char* request_scheme;
    std::string_view scheme;
  } cases[] = {
      {"", "", "http"},     {"on", "", "https"},       {"ON", "", "https"},
      {"off", "", "http"},  {"", "https", "https"},    {"", "HTTPS", "https"},
      {"", "http", "http"}, {"off", "https", "https"}, {"1", "", "http"},
  };
  // Both inputs are printed when a row fails, because the expected scheme alone does not identify
  // the row.
  for (const auto& c : cases) {
    EXPECT_EQ(RequestScheme(c.https, c.request_scheme), c.scheme)
        << c.https << " | " << c.request_scheme;
  }
}

}  // namespace
}  // namespace areasearch
