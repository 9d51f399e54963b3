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

// True when the two resolved paths are the same, compared as IsInsideRoot
// compares: the root itself, which is no listing.
bool IsRootItself(std::string_view root, std::string_view path, PathStyle style);

// kWindows, before any call of the file system: false when the path as built
// names another volume than the resolved root, so that it can never lie
// inside it and no visitor makes the server reach a remote share. A drive
// ("C:") must be the root's drive and "\\server\share" the root's server
// and share (letter case ignored); a path in the namespaces "\\?\" and
// "\\.\" never passes, nor a drive or share when the root's volume is
// neither. A relative path, or one rooted on the current drive ("\web"),
// lies on the working directory's volume, which the server sets: it passes,
// and its resolution decides. kPosix: always true.
bool MayLieOnRootVolume(std::string_view root, std::string_view path, PathStyle style);

}  // namespace areasearch

#endif  // AREASEARCH_PLATFORM_INSIDE_ROOT_H_
