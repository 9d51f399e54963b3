#include "request/request_origin.h"

#include <gtest/gtest.h>

namespace areasearch {
namespace {

TEST(IsFromThisSite, OriginAgainstHostAndTheAllowedList) {
  const struct {
    const char* name;
    RequestOrigin request;
    bool allowed;
  } cases[] = {
      {"no origin", {"", "example.org", ""}, true},
      {"no origin and no host", {"", "", ""}, true},
      {"same site over http", {"http://example.org", "example.org", ""}, true},
      {"same site over https", {"https://example.org", "example.org", ""}, true},
      {"host with a port", {"http://example.org:8080", "example.org:8080", ""}, true},
      {"host letters in another case", {"http://Example.ORG", "example.org", ""}, true},
      {"another port", {"http://example.org:8081", "example.org:8080", ""}, false},
      {"another site", {"http://evil.example", "example.org", ""}, false},
      {"host as a prefix of the origin",
       {"http://example.org.evil.example", "example.org", ""},
       false},
      {"origin as a prefix of the host", {"http://example", "example.org", ""}, false},
      {"trailing slash", {"http://example.org/", "example.org", ""}, false},
      {"another scheme", {"ftp://example.org", "example.org", ""}, false},
      {"scheme in upper case", {"HTTP://example.org", "example.org", ""}, false},
      {"no host", {"http://example.org", "", ""}, false},
      {"null", {"null", "example.org", ""}, false},
      {"null even when listed", {"null", "example.org", "null"}, false},
      {"listed", {"https://www.example.org", "example.org", "https://www.example.org"}, true},
      {"listed among others",
       {"https://b.example", "example.org", " https://a.example\thttps://b.example  "},
       true},
      {"listed in another case", {"https://b.example", "example.org", "HTTPS://B.EXAMPLE"}, true},
      {"listed only as a prefix", {"https://b.example", "example.org", "https://b.exam"}, false},
      {"listed with more", {"https://b.example", "example.org", "https://b.example.evil"}, false},
      {"list of blanks only", {"https://b.example", "example.org", "   "}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsFromThisSite(c.request), c.allowed) << c.name;
}

TEST(OtherSiteLine, NamesOriginAndHost) {
  EXPECT_EQ(OtherSiteLine({"http://evil.example", "example.org", ""}),
            "request from another site refused: origin http://evil.example, host example.org "
            "(AREASEARCH_ORIGINS lists the other sites allowed to post)");
}

}  // namespace
}  // namespace areasearch
