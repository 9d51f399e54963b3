/*
 * Table-driven tests of the path text functions. Each row is fed to the function, and the row's
 * input is streamed into the failure message so that a failing row names itself. Windows-style
 * paths are checked on every platform, since the functions are plain text logic.
 */
#include "platform/path_text.h"

#include <gtest/gtest.h>

namespace areasearch {
namespace {

TEST(FileSystemPath, BackslashesTurnAndADriveGoes) {
  const struct {
    std::string_view built, mapped;
  } cases[] = {
      {"C:\\web\\games.htm", "/web/games.htm"},
      {"C:games.htm", "games.htm"},
      {"c:\\x", "/x"},
      {"\\games.htm", "/games.htm"},
      {"areas\\games.htm", "areas/games.htm"},
      {"1:\\x", "1:/x"},  // not a drive letter
      {"", ""},
      {"a/b\\c", "a/b/c"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileSystemPath(c.built), c.mapped) << c.built;
}

TEST(LastComponent, AfterTheLastSeparatorOfEitherKind) {
  EXPECT_EQ(LastComponent("a\\b/c.htm"), "c.htm");
  EXPECT_EQ(LastComponent("a/b\\c.htm"), "c.htm");
  EXPECT_EQ(LastComponent("c.htm"), "c.htm");
  // A trailing separator gives an empty last component, not the one before it.
  EXPECT_EQ(LastComponent("a\\"), "");
}

// Covers empty patterns and names, repeated stars and backtracking. "*a*b*c" fails on "xaybz"
// because no "c" follows the last star.
TEST(WildcardMatch, StarQuestionMarkAndOrdinaryBytes) {
  const struct {
    std::string_view pattern, name;
    bool match;
  } cases[] = {
      {"*", "", true},
      {"*", ".hidden", true},
      {"*.htm", "games.htm", true},
      {"*.htm", "games.html", false},
      {"g?mes.htm", "games.htm", true},
      {"g?mes.htm", "gmes.htm", false},
      {"?", "", false},
      {"??", "..", true},
      {"[a].htm", "[a].htm", true},
      {"[a].htm", "a.htm", false},
      {"G*", "games", false},  // letter case counts
      {"*a*b*c", "xaybzc", true},
      {"*a*b*c", "xaybz", false},
      {"a**", "a", true},
      {"", "", true},
      {"", "a", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " | " << c.name;
  }
}

// The last row shows that ".." is plain text here: ParentPath takes "x.htm" away and keeps
// "site\nothere\.." as written.
TEST(ParentPath, TakesTheLastComponentAwayAndKeepsTheRoot) {
  const struct {
    std::string_view path, parent;
    // Expected IsRootOnly result for the same path, checked next to ParentPath so that both agree
    // on where the root ends.
    bool root_only;
  } cases[] = {
      {"a", "", false},
      {"a\\b", "a", false},
      {"a\\b\\", "a", false},
      {"a\\\\b", "a", false},
      {"\\a", "\\", false},
      {"/a/b", "/a", false},
      {"/", "/", true},
      {"\\", "\\", true},
      {"", "", true},
      {"C:\\a", "C:\\", false},
      {"C:a", "C:", false},
      {"C:\\", "C:\\", true},
      {"C:", "C:", true},
      {"\\\\?\\C:\\a", "\\\\?\\C:\\", false},
      {"site\\nothere\\..\\x.htm", "site\\nothere\\..", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParentPath(c.path), c.parent) << c.path;
    EXPECT_EQ(IsRootOnly(c.path), c.root_only) << c.path;
  }
}

// In "never past the root", "/srv" has a one-byte root. The first ".." leaves "/", the next two
// find nothing above it, and "etc" is appended without a second "/".
TEST(JoinResolved, RestJoinedAsWrittenWithDotDotTakingOneAway) {
  const struct {
    const char* name;
    std::string_view resolved, rest;
    // Chooses the separator that JoinResolved adds and whether the "\\?\" prefixes count as root.
    // The POSIX rows still split `rest` at backslashes.
    PathStyle style;
    std::string_view joined;
  } cases[] = {
      {"nothing to join", "/srv/site", "", PathStyle::kPosix, "/srv/site"},
      {"one name", "/srv/site", "a.htm", PathStyle::kPosix, "/srv/site/a.htm"},
      {"backslashes separate", "/srv/site", "x\\a.htm", PathStyle::kPosix, "/srv/site/x/a.htm"},
      {"from the file-system root", "/", "a.htm", PathStyle::kPosix, "/a.htm"},
      {"empty and dot dropped", "/srv", "\\.\\\\a", PathStyle::kPosix, "/srv/a"},
      {"dot dot takes one away", "/srv/site", "x\\..\\..\\b.htm", PathStyle::kPosix, "/srv/b.htm"},
      {"never past the root", "/srv", "..\\..\\..\\etc", PathStyle::kPosix, "/etc"},
      {"a name beginning with dots", "/srv", "..x", PathStyle::kPosix, "/srv/..x"},
      {"Windows", "\\\\?\\C:\\site", "areas\\a.htm", PathStyle::kWindows,
       "\\\\?\\C:\\site\\areas\\a.htm"},
      {"Windows drive root", "\\\\?\\C:\\", "a.htm", PathStyle::kWindows, "\\\\?\\C:\\a.htm"},
      {"Windows, never past the drive", "\\\\?\\C:\\site", "..\\..\\a", PathStyle::kWindows,
       "\\\\?\\C:\\a"},
      {"Windows share", "\\\\?\\UNC\\server\\share", "..\\a", PathStyle::kWindows,
       "\\\\?\\UNC\\server\\share\\a"},
  };
  for (const auto& c : cases) {
    // JoinResolved takes `resolved` by value, so each row builds a fresh string from its view.
    EXPECT_EQ(JoinResolved(std::string(c.resolved), c.rest, c.style), c.joined) << c.name;
  }
}

}  // namespace
}  // namespace areasearch
