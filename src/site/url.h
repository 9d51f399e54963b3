#ifndef AREASEARCH_SITE_URL_H_
#define AREASEARCH_SITE_URL_H_

#include <optional>
#include <string>
#include <string_view>

namespace areasearch {

// Resolves `target` against `base` as the URL Standard's parser does, for the links of a
// site-search page. `base` is a path ("/" and more, no scheme or host) or an absolute http or
// https URL. The target's leading and trailing C0 controls and blanks are dropped and its
// tabs and line feeds removed; "\" counts as "/"; dot segments are applied (also written as
// "%2e"); bytes outside ASCII and the bytes the parser escapes in a path, query or fragment
// are percent-encoded byte for byte (so "K\xC3\xB6ln" gives "K%C3%B6ln", "K\xF6ln"
// "K%F6ln"); a host is lower-cased and a scheme's default port dropped.
//
// The result is a link only when it is a path or an http or https URL: when the base is a
// path the result stays a path ("/areas/x.zip"; never made absolute), a target with its own
// http(s) scheme and host gives that URL, and "//host/x" under a path base stays "//host/x".
// A path without a host whose first segment is empty ("..//host/x" under "/areas/") is
// written with "/." before it ("/.//host/x"), as the URL Standard's serializer does, so that
// it stays a path on the page's own host. A host holds anything but the Standard's forbidden
// domain code points ('"', "'", "`" and "{" included, as browsers take them).
// Nothing for any other scheme ("javascript:", "data:", "mailto:" ...), for a host the
// parser would refuse or that is not ASCII, or for a base that is neither.
std::optional<std::string> ResolveLink(std::string_view base, std::string_view target);

// The base of a listing's links: the value of the first <BASE HREF="..."> of its head
// (`base_href`, references decoded, nothing when the head has none) resolved against the
// area's url, where that gives a link; else the area's url.
std::string RowLinkBase(std::string_view area_url, const std::optional<std::string>& base_href);

// The HREF value of a <BASE HREF="..."> tag in one head line, letter case of the tag and the
// attribute ignored, its character references decoded; nothing when the line holds none.
std::optional<std::string> BaseHrefIn(std::string_view head_line);

}  // namespace areasearch

#endif  // AREASEARCH_SITE_URL_H_
