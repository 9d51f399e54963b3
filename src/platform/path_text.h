#ifndef AREASEARCH_PLATFORM_PATH_TEXT_H_
#define AREASEARCH_PLATFORM_PATH_TEXT_H_

#include <string>
#include <string_view>

#include "platform/path_style.h"

namespace areasearch {

// Pure text logic on paths, shared by the policy and the platform halves, so
// that every rule is tested on both path styles on every platform. "\" and
// "/" both separate in the paths the program builds.

// The path as built, handed to a POSIX file system: every "\" becomes "/",
// and a leading drive ("C:") is dropped, so that "C:\web\games.htm" opens
// "/web/games.htm" and "C:games.htm" opens "games.htm".
std::string FileSystemPath(std::string_view built);

// The bytes after the last "\" or "/"; the whole path when it has none.
std::string_view LastComponent(std::string_view path);

// True when the text holds "*" or "?".
bool HasWildcard(std::string_view text);

// The wildcard match of the directory search: "*" matches any run of bytes
// (a leading dot included), "?" exactly one byte, every other byte ("["
// included) itself, letter case counting. Linear in the common case, never
// worse than the product of the two lengths.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// True when no component is left to take away: "", "/", "\\", "C:", "C:\".
bool IsRootOnly(std::string_view path);

// The path without its last component and the separators before it, keeping
// the leading root ("/a" gives "/", "C:\a" gives "C:\", "a" gives "").
// Trailing separators count as nothing.
std::string_view ParentPath(std::string_view path);

// `resolved` (absolute, symlinks resolved) followed by the components of
// `rest` as written: empty and "." components dropped, ".." taking one
// component away but never the root, the others joined with the style's
// separator. So a path that exists only in part is named as the file system
// would reach it.
std::string JoinResolved(std::string resolved, std::string_view rest, PathStyle style);

}  // namespace areasearch

#endif  // AREASEARCH_PLATFORM_PATH_TEXT_H_
