/*
 * Table-driven tests of the three functions in site/url.h. ResolveLink gets pairs of base and
 * target, each with the expected link or nullopt where the result must be refused. RowLinkBase is
 * checked for keeping the area's url when the base href gives no link. BaseHrefIn is checked
 * against tag spellings and against a long line that would make a scan quadratic.
 */
#include "site/url.h"

#include <gtest/gtest.h>

namespace areasearch {
namespace {

// The cases run from path bases through http and https bases to refused schemes, user names, hosts
// and ports. They then cover paths whose first segment is empty, which are written with "/."
// before them, and the host bytes the URL Standard allows or forbids.
TEST(ResolveLink, ResolvesAsTheUrlParserDoes) {
  static const struct {
    const char* name;
    std::string_view base;
    std::string_view target;
    // nullopt where ResolveLink must give nothing; comparing optionals checks presence first, then
    // the string.
    std::optional<std::string> link;
  } kCases[] = {
      {"relative to a path", "/areas/", "utils/fastarc3.zip", "/areas/utils/fastarc3.zip"},
      {"a path base stays a path", "/areas/utils.htm", "x.zip", "/areas/x.zip"},
      {"dot segments", "/areas/utils/", "../demos/./x.zip", "/areas/demos/x.zip"},
      {"encoded dot segments", "/a/b/", "%2E%2e/%2e/x", "/a/x"},
      {"above the root", "/a", "../../x", "/x"},
      {"trailing dot dot", "/a/b/c", "..", "/a/"},
      {"absolute path", "/areas/utils.htm", "/files/x.zip", "/files/x.zip"},
      {"backslash as slash", "/areas/", "sub\\x.zip", "/areas/sub/x.zip"},
      {"blank and quote escaped", "/a/", "my file \"1\".zip", "/a/my%20file%20%221%22.zip"},
      {"UTF-8 byte for byte", "/a/", "K\xC3\xB6ln.zip", "/a/K%C3%B6ln.zip"},
      {"windows-1252 byte for byte", "/a/", "K\xF6ln.zip", "/a/K%F6ln.zip"},
      {"escapes kept", "/a/", "50%25%20off.zip", "/a/50%25%20off.zip"},
      {"query and fragment", "/a/b.htm", "get.cgi?f=a b'c#top x", "/a/get.cgi?f=a%20b%27c#top%20x"},
      {"only a query", "/a/b.htm?x", "?y", "/a/b.htm?y"},
      {"only a fragment", "/a/b.htm?x", "#f", "/a/b.htm?x#f"},
      {"empty target", "/a/b.htm#f", "", "/a/b.htm"},
      {"leading and trailing blanks dropped", "/a/", "  x.zip\t ", "/a/x.zip"},
      {"tabs and line feeds removed", "/a/", "x\t.z\nip", "/a/x.zip"},
      {"scheme-relative under a path base", "/a/", "//Mirror.Example.org/x.zip",
       "//mirror.example.org/x.zip"},
      {"http URL under a path base", "/a/", "HTTP://Example.ORG:80/x", "http://example.org/x"},
      {"https URL with its port", "/a/", "https://example.org:8443/x",
       "https://example.org:8443/x"},
      {"http base", "http://files.example.org/areas/", "x.zip",
       "http://files.example.org/areas/x.zip"},
      {"http base, absolute path", "https://h.example/a/b", "/c", "https://h.example/c"},
      {"http base, scheme-relative", "https://h.example/a", "//other/x", "https://other/x"},
      {"same scheme without slashes is relative", "http://h/a/b", "http:c", "http://h/a/c"},
      {"host without a path", "/a/", "http://example.org", "http://example.org/"},
      {"javascript", "/a/", "javascript:alert(1)", std::nullopt},
      {"javascript hidden by case and blanks", "/a/", " JavaScript:alert(1)", std::nullopt},
      {"javascript split by a tab", "/a/", "java\tscript:alert(1)", std::nullopt},
      {"data", "/a/", "data:text/html,<b>x</b>", std::nullopt},
      {"mailto", "/a/", "mailto:sysop@example.org", std::nullopt},
      {"ftp", "/a/", "ftp://example.org/x", std::nullopt},
      {"a user name", "/a/", "http://good.example@evil.example/x", std::nullopt},
      {"a host outside ASCII", "/a/", "http://k\xC3\xB6ln.example/", std::nullopt},
      {"a forbidden host byte", "/a/", "http://a<b/", std::nullopt},
      {"a bad port", "/a/", "http://h:99999/", std::nullopt},
      {"an empty host", "/a/", "http:///x", "http://x/"},
      {"a base that is no path", "utils.htm", "x", std::nullopt},
      // A path that starts with an empty segment stays a path on the page's own host.
      {"dot dot to an empty segment", "/areas/utils.htm", "..//evil.example/x.zip",
       "/.//evil.example/x.zip"},
      {"encoded dot dot to an empty segment", "/areas/utils.htm", "%2e%2e//evil.example/x.zip",
       "/.//evil.example/x.zip"},
      {"dot to an empty segment", "/areas/utils.htm", "/.//evil.example/x.zip",
       "/.//evil.example/x.zip"},
      {"dot to an empty segment, relative", "/", ".//evil.example/x.zip", "/.//evil.example/x.zip"},
      {"backslashes to an empty segment", "/areas/", "..\\\\evil.example\\x", "/.//evil.example/x"},
      {"a base with an empty segment", "/.//a/b.htm", "c.zip", "/.//a/c.zip"},
      {"an empty first segment alone", "/a/", "../", "/"},
      {"an http base keeps it", "https://files.example.org/areas/utils.htm",
       "..//evil.example/x.zip", "https://files.example.org//evil.example/x.zip"},
      // Hosts hold what the URL Standard allows them: not its forbidden domain code points.
      {"a double quote in a host", "/a/", "//host\"x/", "//host\"x/"},
      {"quotes and braces in a host", "/a/", "http://a'b`c{d}/", "http://a'b`c{d}/"},
      {"an escaped double quote in a host", "/a/", "http://a%22b/", "http://a\"b/"},
      {"a percent sign in a host", "/a/", "http://a%25b/", std::nullopt},
      {"a caret in a host", "/a/", "http://a^b/", std::nullopt},
      {"a bar in a host", "/a/", "http://a|b/", std::nullopt},
      {"a control in a host", "/a/", "http://a%01b/", std::nullopt},
      {"DEL in a host", "/a/", "http://a%7Fb/", std::nullopt},
  };
  // EXPECT rather than ASSERT, so every case runs and each failure is reported under its name.
  for (const auto& c : kCases) {
    EXPECT_EQ(ResolveLink(c.base, c.target), c.link) << c.name;
  }
}

// A base href that does not resolve to a link leaves the area's url as the base.
TEST(RowLinkBase, TakesTheBaseHrefAgainstTheAreaUrl) {
  EXPECT_EQ(RowLinkBase("/areas/utils.htm", std::nullopt), "/areas/utils.htm");
  EXPECT_EQ(RowLinkBase("/areas/utils.htm", std::string("/files/")), "/files/");
  // A relative href drops the last segment "utils.htm" and appends "sub" and an empty segment,
  // giving "/areas/sub/".
  EXPECT_EQ(RowLinkBase("/areas/utils.htm", std::string("sub/")), "/areas/sub/");
  // An absolute http URL is taken as it stands, although the area's url is only a path.
  EXPECT_EQ(RowLinkBase("/areas/utils.htm", std::string("http://cdn.example/f/")),
            "http://cdn.example/f/");
  // "javascript:" makes ResolveLink return nothing, so the area's url is kept.
  EXPECT_EQ(RowLinkBase("/areas/utils.htm", std::string("javascript:x")), "/areas/utils.htm");
}

// Both quote kinds are taken, as are unquoted values that end at a blank or at the ">". Character
// references are decoded. A tag without an href yields nothing.
TEST(BaseHrefIn, FindsTheTagsValue) {
  static const struct {
    std::string_view line;
    // "<BASEFONT" fails because "<base" must be followed by a blank; the TITLE text holds no "<"
    // before "base".
    std::optional<std::string> href;
  } kCases[] = {
      {"<BASE HREF=\"/areas/\">", "/areas/"},
      {"<base href=\"/a/\">", "/a/"},
      {"<HEAD><Base Target=x Href='/b/'>", "/b/"},
      {"<BASE HREF=/c/>", "/c/"},
      {"<BASE HREF=/c/ >", "/c/"},
      {"<BASE HREF=\"/R&amp;D/\">", "/R&D/"},
      {"<BASEFONT SIZE=3>", std::nullopt},
      {"<TITLE>base href</TITLE>", std::nullopt},
      {"<BASE TARGET=\"x\">", std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(BaseHrefIn(c.line), c.href) << c.line;
  }
}

// The line is 600000 copies of the 7-byte "<base x", about 4.2 MB, with no ">" in it.
TEST(BaseHrefIn, TakesAHostileLineInOnePass) {
  // 4 MB of "<base x" and then one that counts: a scan that looks for "href" to the end of
  // the line from every "<base" reads about 10^12 bytes here, this one each byte a few times.
  std::string line;
  for (int i = 0; i < 600000; ++i) line += "<base x";
  // With no ">", the first tag runs to the end of the line; the scan finds no href in it and then
  // stops, without looking at the other tags.
  EXPECT_EQ(BaseHrefIn(line), std::nullopt);
  // The first tag runs to the one ">" and holds the href.
  EXPECT_EQ(BaseHrefIn(line + "<BASE HREF=\"/a/\">"), "/a/");
  // Here the first tag ends at the added ">", which holds no href. The scan jumps past it,
  // skipping every inner "<base" at once, and finds the href in the next tag.
  EXPECT_EQ(BaseHrefIn(line + "><BASE HREF=\"/a/\">"), "/a/");
}

}  // namespace
}  // namespace areasearch
