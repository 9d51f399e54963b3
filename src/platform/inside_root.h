#ifndef AREASEARCH_PLATFORM_INSIDE_ROOT_H_
#define AREASEARCH_PLATFORM_INSIDE_ROOT_H_

#include <optional>
#include <string_view>

#include "platform/path_style.h"

namespace areasearch {

// The test of the allowed root, on two absolute paths that the platform has
// already resolved (symlinks, "." and ".." gone). True when `path` is `root`
// followed by at least one more component, compared component by component,
// never as a text prefix: "/srv/site" does not hold "/srv/site2", nor itself.
// kWindows: "\" and "/" both separate, letters A to Z compare without regard
// to case, and the "\\?\" and "\\?\UNC\" prefixes of resolved names are the
// same as none and "\\". Pure text logic, so that both styles are tested on
// every platform.
bool IsInsideRoot(std::string_view root, std::string_view path, PathStyle style);

// For a path inside the root: the rest of `path` after the root's
// components, from its first component on (no leading separator). Nothing
// when the path does not lie inside the root.
std::optional<std::string_view> BelowRoot(std::string_view root, std::string_view path,
                                          PathStyle style);

}  // namespace areasearch

#endif  // AREASEARCH_PLATFORM_INSIDE_ROOT_H_
