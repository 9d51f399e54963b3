#ifndef AREASEARCH_PLATFORM_PATH_STYLE_H_
#define AREASEARCH_PLATFORM_PATH_STYLE_H_

namespace areasearch {

// How a platform writes file-system paths. kPosix: "/" separates, letter
// case counts. kWindows: "\" and "/" both separate, letters A to Z compare
// without regard to case, a path may begin with a drive ("C:") or with the
// "\\?\" and "\\?\UNC\" prefixes of resolved names.
enum class PathStyle { kPosix, kWindows };

}  // namespace areasearch

#endif  // AREASEARCH_PLATFORM_PATH_STYLE_H_
