/*
 * Checks the pure text path functions through tables of root/path cases, in both styles, on every
 * platform. The cases cover component boundaries, separators, letter case, the long and UNC
 * prefixes of resolved Windows names, and which volumes a path may name before anything is
 * resolved. Each failing row reports its own root and path.
 */
#include "platform/inside_root.h"

#include <gtest/gtest.h>

namespace areasearch {
namespace {

// Notable rows: a trailing separator on the root is skipped. Under kPosix, "/srv/site/..\\x"
// counts as inside, because a backslash is not a separator there and ".." is not interpreted, so
// "..\\x" is just one more component. "C:\\server\\share" and "\\\\server\\share" differ in being
// UNC, so neither contains the other.
TEST(IsInsideRoot, ComparesByComponents) {
  static const struct {
    const char* root;
    const char* path;
    PathStyle style;
    bool inside;
  } cases[] = {
      {"/srv/site", "/srv/site/a.htm", PathStyle::kPosix, true},
      {"/srv/site", "/srv/site/areas/a.htm", PathStyle::kPosix, true},
      {"/srv/site", "/srv/site", PathStyle::kPosix, false},
      {"/srv/site", "/srv/site2/a.htm", PathStyle::kPosix, false},
      {"/srv/site", "/srv/sit", PathStyle::kPosix, false},
      {"/srv/site", "/srv", PathStyle::kPosix, false},
      {"/srv/site", "/etc/passwd", PathStyle::kPosix, false},
      {"/srv/site", "/SRV/site/a.htm", PathStyle::kPosix, false},
      {"/srv/site/", "/srv/site/a.htm", PathStyle::kPosix, true},
      {"/", "/a", PathStyle::kPosix, true},
      {"/", "/", PathStyle::kPosix, false},
      {"/srv/site", "/srv/site/..\\x", PathStyle::kPosix, true},
      {"C:\\web", "C:\\web\\games.htm", PathStyle::kWindows, true},
      {"C:\\web", "c:\\WEB\\games.htm", PathStyle::kWindows, true},
      {"C:\\web", "C:/web/games.htm", PathStyle::kWindows, true},
      {"C:\\web", "C:\\web", PathStyle::kWindows, false},
      {"C:\\web", "C:\\web2\\games.htm", PathStyle::kWindows, false},
      {"C:\\web", "D:\\web\\games.htm", PathStyle::kWindows, false},
      {"C:\\web", "\\\\?\\C:\\web\\games.htm", PathStyle::kWindows, true},
      {"\\\\?\\C:\\web", "C:\\web\\games.htm", PathStyle::kWindows, true},
      {"\\\\server\\share", "\\\\?\\UNC\\server\\share\\a.htm", PathStyle::kWindows, true},
      {"\\\\server\\share", "\\\\server\\share2\\a.htm", PathStyle::kWindows, false},
      {"C:\\server\\share", "\\\\server\\share\\a.htm", PathStyle::kWindows, false},
      {"\\\\server\\share", "C:\\server\\share\\a.htm", PathStyle::kWindows, false},
      {"C:\\w\xc4", "C:\\w\xe4\\a.htm", PathStyle::kWindows, false},
  };
  // Only the letters a to z are folded under kWindows, so bytes outside that range that differ
  // never compare as equal.
  for (const auto& c : cases) {
    EXPECT_EQ(IsInsideRoot(c.root, c.path, c.style), c.inside)
        << c.root << " | " << c.path << (c.style == PathStyle::kWindows ? " (Windows)" : "");
  }
}

// The rest is returned with its original separators and case, starting at its first component. A
// path that leaves nothing after the root, even just a trailing separator as in "/srv/site/",
// gives no value.
TEST(BelowRoot, TheRestAfterTheRootsComponents) {
  static const struct {
    const char* root;
    const char* path;
    PathStyle style;
    std::optional<std::string_view> below;
  } cases[] = {
      {"/srv/site", "/srv/site/a.htm", PathStyle::kPosix, "a.htm"},
      {"/srv/site/", "/srv/site//areas/a.htm", PathStyle::kPosix, "areas/a.htm"},
      {"/", "/a/b", PathStyle::kPosix, "a/b"},
      {"/srv/site", "/srv/site", PathStyle::kPosix, std::nullopt},
      {"/srv/site", "/srv/site/", PathStyle::kPosix, std::nullopt},
      {"/srv/site", "/srv/site2/a", PathStyle::kPosix, std::nullopt},
      {"\\\\?\\C:\\site", "\\\\?\\c:\\SITE\\areas\\a.htm", PathStyle::kWindows, "areas\\a.htm"},
      {"C:\\site", "C:\\site2\\a.htm", PathStyle::kWindows, std::nullopt},
  };
  // std::optional comparison with EXPECT_EQ also catches a value returned where none is expected,
  // and none where one is.
  for (const auto& c : cases) {
    EXPECT_EQ(BelowRoot(c.root, c.path, c.style), c.below) << c.root << " | " << c.path;
  }
}

// Doubled and trailing separators do not count, and the long prefixes are ignored. "\\\\C:\\site"
// reads as UNC while "C:\\site" does not, so they are not the same.
TEST(IsRootItself, SamePathByComponents) {
  static const struct {
    const char* root;
    const char* path;
    PathStyle style;
    bool same;
  } cases[] = {
      {"/srv/site", "/srv/site", PathStyle::kPosix, true},
      {"/srv/site", "/srv/site/", PathStyle::kPosix, true},
      {"/srv/site/", "/srv//site", PathStyle::kPosix, true},
      {"/srv/site", "/srv/site/a", PathStyle::kPosix, false},
      {"/srv/site", "/srv", PathStyle::kPosix, false},
      {"/srv/site", "/srv/SITE", PathStyle::kPosix, false},
      {"/", "/", PathStyle::kPosix, true},
      {"\\\\?\\C:\\site", "c:\\SITE", PathStyle::kWindows, true},
      {"\\\\?\\UNC\\host\\share", "\\\\host\\share\\", PathStyle::kWindows, true},
      {"C:\\site", "\\\\C:\\site", PathStyle::kWindows, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsRootItself(c.root, c.path, c.style), c.same) << c.root << " | " << c.path;
  }
}

// Told by the text of the path as built, before any call of the file system.
TEST(MayLieOnRootVolume, DriveAndShareMustBeTheRoots) {
  static const struct {
    const char* root;
    const char* path;
    bool may;
  } cases[] = {
      {"\\\\?\\C:\\web\\areas", "games.htm", true},
      {"\\\\?\\C:\\web\\areas", "areas\\..\\..\\x.htm", true},
      {"\\\\?\\C:\\web\\areas", "\\web\\areas\\games.htm", true},
      {"\\\\?\\C:\\web\\areas", "C:\\web\\areas\\games.htm", true},
      {"\\\\?\\C:\\web\\areas", "c:areas\\games.htm", true},
      {"C:\\web\\areas", "C:\\other\\games.htm", true},
      {"\\\\?\\C:\\web\\areas", "D:\\web\\areas\\games.htm", false},
      {"\\\\?\\C:\\web\\areas", "D:games.htm", false},
      {"\\\\?\\C:\\web\\areas", "\\\\evilhost\\share\\secret.htm", false},
      {"\\\\?\\C:\\web\\areas", "\\\\evilhost\\share", false},
      {"\\\\?\\C:\\web\\areas", "\\\\evilhost", false},
      {"\\\\?\\C:\\web\\areas", "//evilhost/share/secret.htm", false},
      {"\\\\?\\C:\\web\\areas", "\\/evilhost\\share\\secret.htm", false},
      {"\\\\?\\C:\\web\\areas", "\\\\?\\C:\\web\\areas\\games.htm", false},
      {"\\\\?\\C:\\web\\areas", "\\\\?\\UNC\\evilhost\\share\\x.htm", false},
      {"\\\\?\\C:\\web\\areas", "\\\\.\\C:\\web\\areas\\games.htm", false},
      {"\\\\?\\C:\\web\\areas", "\\\\.\\pipe\\x", false},
      {"\\\\?\\C:\\web\\areas", "\\\\?", false},
      {"\\\\?\\UNC\\host\\share\\areas", "\\\\HOST\\Share\\areas\\games.htm", true},
      {"\\\\?\\UNC\\host\\share\\areas", "\\\\host\\other\\areas\\games.htm", false},
      {"\\\\?\\UNC\\host\\share\\areas", "\\\\evilhost\\share\\areas\\games.htm", false},
      {"\\\\?\\UNC\\host\\share\\areas", "C:\\areas\\games.htm", false},
      {"\\\\?\\UNC\\host\\share\\areas", "games.htm", true},
      {"\\\\host\\share", "\\\\host\\share\\games.htm", true},
      {"\\\\?\\Volume{1234}\\areas", "C:\\areas\\games.htm", false},
      {"\\\\?\\Volume{1234}\\areas", "games.htm", true},
  };
  // A root under "\\\\?\\Volume{1234}" is kOther, so any drive or share fails against it; only a
  // relative "games.htm" (kCurrent) passes, to be settled when it is resolved.
  for (const auto& c : cases) {
    EXPECT_EQ(MayLieOnRootVolume(c.root, c.path, PathStyle::kWindows), c.may)
        << c.root << " | " << c.path;
  }
  // A POSIX path names no volume: "//evilhost/share" is "/evilhost/share".
  EXPECT_TRUE(MayLieOnRootVolume("/srv/areas", "\\\\evilhost\\share", PathStyle::kPosix));
}

}  // namespace
}  // namespace areasearch
