// The allowed root at the process boundary: listing paths that reach outside
// AREASEARCH_ROOT (or DOCUMENT_ROOT) are not there, with one line on
// standard error; paths inside behave as without a root.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "boundary/outside_page.h"
#include "support/expected_pages.h"
#include "support/fixture_dir.h"
#include "support/run_program.h"

namespace areasearch::testing {
namespace {

namespace ex = areasearch::expected;
namespace fs = std::filesystem;

// Each outcome picks the page and the standard-error line the loop expects: kResults wants the
// results head and nothing on standard error, while every other outcome wants the search-error
// page with exit code 0 and one line whose wording depends on the outcome.
enum class Outcome { kResults, kRefused, kNotThere, kWildcard, kRootItself, kNoSuchRoot };

// One request: the roots put in the environment, the two path fields sent, and what must come
// back; resolved and resolved_root matter only for the outcomes whose line names them.
struct RootCase {
  const char* name;
  std::string root;           // AREASEARCH_ROOT; "@" stands for the fixture
  std::string document_root;  // DOCUMENT_ROOT, likewise
  std::string listing;        // the listing name field, raw request bytes
  std::string directory;      // the directory field, raw request bytes
  Outcome outcome;
  // For kRefused: the resolved path and root the line names, under "@".
  std::string resolved = "";
  // Most cases have the root "site", so this default fits them; kNoSuchRoot cases override it with
  // the root as written, and kResults, kNotThere and kRootItself never read it.
  std::string resolved_root = "@/site";
};

// Replaces each "@" with the fixture path, resuming after the inserted text so an "@" inside that
// path is not replaced again; for example "@/outside" with fixture "/tmp/f" gives
// "/tmp/f/outside".
std::string Expand(std::string text, const std::string& fixture) {
  for (std::size_t at = 0; (at = text.find('@', at)) != std::string::npos; at += fixture.size()) {
    text.replace(at, 1, fixture);
  }
  return text;
}

// Builds the path as the program names it on its line: directory, a backslash, then the listing,
// with every "/" turned into "\" and "%3A" into ":"; for example "C%3Asite/areas" and "games.htm"
// give "C:site\areas\games.htm".
std::string ComposedPath(const std::string& directory, const std::string& listing) {
  // The directory field's "%3A" is the only escape these cases use.
  const std::string joined = directory + '\\' + listing;
  std::string path;
  for (std::size_t at = 0; at < joined.size(); ++at) {
    if (joined.compare(at, 3, "%3A") == 0) {
      path += ':';
      // Together with the loop's own increment this steps over all three bytes of the escape.
      at += 2;
    } else {
      path += joined[at] == '/' ? '\\' : joined[at];
    }
  }
  return path;
}

TEST(AllowedRoot, EscapesAreRefusedAndInsideWorks) {
  FixtureDir dir;
  dir.Write("site/areas/games.htm", ex::kChessListing);
  dir.Write("site2/games.htm", ex::kChessListing);
  dir.Write("outside/secret.htm", kOutsidePage);
  // link-out and dir-out point outside by absolute path, link-in stays inside through a relative
  // one, and site-link is a second name for the root.
  fs::create_symlink(dir.PathOf("outside/secret.htm"), dir.PathOf("site/areas/link-out.htm"));
  fs::create_symlink("games.htm", dir.PathOf("site/areas/link-in.htm"));
  fs::create_symlink(dir.PathOf("outside"), dir.PathOf("site/areas/dir-out"));
  fs::create_symlink("site", dir.PathOf("site-link"));
  // Symlinks resolved, as the program resolves the root.
  const std::string real = fs::canonical(dir.path()).string();
  // The unresolved fixture path goes into the working directory and the request text, while real
  // is what the program prints for paths it has resolved; the two differ when the temporary
  // directory lies under a symlink.
  const std::string at = dir.path();
  using O = Outcome;
  // Built with an explicit length, because a plain "\0" would make an empty string.
  const std::string nul("\0", 1);
  const RootCase cases[] = {
      {"inside", "site", "", "games.htm", "site/areas", O::kResults},
      {"root with a trailing slash", "site/", "", "games.htm", "site/areas", O::kResults},
      {"absolute root", "@/site", "", "games.htm", "site/areas", O::kResults},
      {"absolute root, trailing slash", "@/site/", "", "games.htm", "@/site/areas", O::kResults},
      {"root is a symlink", "site-link", "", "games.htm", "site/areas", O::kResults},
      {"path through a symlink to the root", "site", "", "games.htm", "site-link/areas",
       O::kResults},
      {"symlink that stays inside", "site", "", "link-in.htm", "site/areas", O::kResults},
      {"'..' that stays inside", "site", "", "../areas/games.htm", "site/areas", O::kResults},
      {"document root", "", "site", "games.htm", "site/areas", O::kResults},
      {"drive letter, relative", "site", "", "games.htm", "C%3Asite/areas", O::kResults},
      {"root '/' holds everything", "/", "", "secret.htm", "outside", O::kResults, "", "/"},
      {"missing inside", "site", "", "nothere.htm", "site/areas", O::kNotThere},
      // Wildcards could probe the names in a directory: refused as such.
      {"wildcard inside", "site", "", "gam*.htm", "site/areas", O::kWildcard},
      {"'..' out", "site", "", "../../outside/secret.htm", "site/areas", O::kRefused,
       "@/outside/secret.htm"},
      {"'..' out through the directory", "site", "", "secret.htm", "site/../outside", O::kRefused,
       "@/outside/secret.htm"},
      {"absolute path elsewhere", "site", "", "secret.htm", "@/outside", O::kRefused,
       "@/outside/secret.htm"},
      {"sibling sharing the root's prefix", "site", "", "games.htm", "site2", O::kRefused,
       "@/site2/games.htm"},
      {"symlink pointing out", "site", "", "link-out.htm", "site/areas", O::kRefused,
       "@/outside/secret.htm"},
      {"directory symlink pointing out", "site", "", "secret.htm", "site/areas/dir-out",
       O::kRefused, "@/outside/secret.htm"},
      {"byte 0 cuts the path before the way back in", "site", "",
       "secret.htm" + nul + "/../../site/areas/games.htm", "@/outside", O::kRefused,
       "@/outside/secret.htm"},
      {"drive letter, absolute", "site", "", "secret.htm", "C%3A@/outside", O::kRefused,
       "@/outside/secret.htm"},
      {"missing file outside", "site", "", "nothere.htm", "@/outside", O::kRefused,
       "@/outside/nothere.htm"},
      {"missing directories outside", "site", "", "../../../../b/c.htm", "site/x/y/z", O::kRefused,
       "@/b/c.htm"},
      {"the root itself", "site", "", "", "site", O::kRootItself, "@/site"},
      // A byte 0 after the directory leaves the root itself.
      {"byte 0 in the directory naming the root", "site", "", "games.htm", "site" + nul,
       O::kRootItself, "@/site"},
      {"wildcard matching a symlink out", "site", "", "link-o*", "site/areas", O::kWildcard},
      {"wildcard matching '..'", "site", "", ".?", "site", O::kWildcard},
      {"wildcard in a directory outside", "site", "", "*.htm", "@/outside", O::kWildcard},
      {"wildcard in a directory component", "site", "", "games.htm", "site/are?s", O::kWildcard},
      {"root set wins over document root", "site", "site2", "games.htm", "site2", O::kRefused,
       "@/site2/games.htm"},
      {"empty root gives way to document root", "", "site2", "games.htm", "site/areas", O::kRefused,
       "@/site/areas/games.htm", "@/site2"},
      {"root that does not exist", "nosuch", "", "games.htm", "site/areas", O::kNoSuchRoot, "",
       "nosuch"},
      // Taken as text, this root would be the parent of @/site.
      {"root through a missing directory", "@/site/nonexist/../..", "", "secret.htm", "outside",
       O::kNoSuchRoot, "", "@/site/nonexist/../.."},
      {"root through a missing directory, relative", "site/nonexist/../..", "", "secret.htm",
       "outside", O::kNoSuchRoot, "", "site/nonexist/../.."},
  };
  // Counts runs that served the outside page; under the root "/" that page is inside, so those
  // runs do not count.
  int escapes = 0;
  for (const RootCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRequest run;
    run.program = AREASEARCH_EXE;
    run.working_directory = at;
    const std::string listing = Expand(c.listing, at);
    const std::string directory = Expand(c.directory, at);
    run.stdin_bytes = "t=chess&a=Games&f=" + listing + "&b=%2Ffiles%2F&r=" + directory;
    if (!c.root.empty()) run.environment["AREASEARCH_ROOT"] = Expand(c.root, at);
    if (!c.document_root.empty()) run.environment["DOCUMENT_ROOT"] = Expand(c.document_root, at);
    // With only a document root given, AREASEARCH_ROOT is set but empty, so the empty root must
    // give way to DOCUMENT_ROOT.
    if (c.root.empty() && !c.document_root.empty()) run.environment["AREASEARCH_ROOT"] = "";
    ProgramResult result = RunProgram(run);
    EXPECT_EQ(result.signal, 0);
    if (result.stdout_bytes.find("secret") != std::string::npos && c.root != "/") ++escapes;
    // The defaults are the search-error page, exit code 0 and an empty standard error; only the
    // outcome branches below change them.
    std::string expected_out = ex::kHeader + ex::kErrorPage;
    int expected_code = 0;
    std::string expected_err;
    std::string out = result.stdout_bytes;
    if (c.outcome == O::kResults) {
      // The head is enough to tell the page; the rows show the path.
      expected_out = ex::kHeader + ex::ResultsHead("Games", "/files/", "chess", "1");
      // Only the head is compared, because the rows carry the composed path, which differs from
      // case to case.
      out = out.substr(0, expected_out.size());
    } else {
      std::string path = ComposedPath(directory, listing);
      // The line names the path only up to a byte 0, so "secret.htm" followed by byte 0 and
      // "/../../site/areas/games.htm" is named as ending at "secret.htm".
      path = path.substr(0, path.find('\0'));
      if (c.outcome == O::kRefused) {
        // The resolved path and the root are expanded with the resolved fixture path, since the
        // program names them after resolving symlinks.
        expected_err = "listing " + path + " refused: " + Expand(c.resolved, real) +
                       " lies outside the allowed root " + Expand(c.resolved_root, real) + "\n";
      } else if (c.outcome == O::kRootItself) {
        // The note about byte 0 is added only when the directory field itself held one, as in the
        // case naming the root.
        expected_err =
            "listing " + path + " refused: " + Expand(c.resolved, real) +
            " is the allowed root itself, not a listing" +
            (directory.find('\0') != std::string::npos ? " (a byte 0 ends the path there)" : "") +
            "\n";
      } else if (c.outcome == O::kNoSuchRoot) {
        // Named as given, since it resolves to nothing.
        expected_err = "listing " + path + " refused: the allowed root " +
                       Expand(c.resolved_root, at) +
                       " does not resolve as written (a missing directory or a loop), so no "
                       "listing is read\n";
      } else if (c.outcome == O::kWildcard) {
        expected_err = "listing " + path +
                       " refused: \"*\" and \"?\" are not allowed under the allowed root " +
                       Expand(c.resolved_root, real) + "\n";
      } else {
        // The kNotThere outcome reaches this branch.
        expected_err = "listing " + path + " is missing\n";
      }
    }
    EXPECT_EQ(out, expected_out);
    EXPECT_EQ(result.exit_code, expected_code);
    // Compared whole, so a second line or any extra byte on standard error fails the case.
    EXPECT_EQ(result.stderr_bytes, expected_err);
  }
  EXPECT_EQ(escapes, 0);
}

// The refusal line is the one thing on standard error, kept to one line:
// control bytes from the request are escaped.
TEST(AllowedRoot, RefusalLineEscapesControlBytes) {
  // The fixture has no "site/areas"; the request's path leaves the root through a directory "site"
  // followed by a line feed.
  FixtureDir dir;
  dir.Write("site/games.htm", ex::kChessListing);
  const std::string real = fs::canonical(dir.path()).string();
  ProgramRequest run;
  run.program = AREASEARCH_EXE;
  run.working_directory = dir.path();
  run.environment["AREASEARCH_ROOT"] = "site";
  // The trailing line feed becomes part of the directory field, and the listing begins with ".."
  // followed by escape, bell, DEL and two bytes above 127; each such byte must show as \x with two
  // hex digits.
  run.stdin_bytes = "t=chess&a=Games&f=..\x1b[2J\x07\x7f\xc4\x9b.htm&b=&r=site\n";
  ProgramResult result = RunProgram(run);
  EXPECT_EQ(result.stdout_bytes, ex::kHeader + ex::kErrorPage);
  EXPECT_EQ(result.exit_code, 0);
  // Bytes above 127 too: 0x9B is a terminal escape on 8-bit terminals.
  EXPECT_EQ(result.stderr_bytes,
            "listing site\\x0a\\..\\x1b[2J\\x07\\x7f\\xc4\\x9b.htm refused: " + real +
                "/site\\x0a/..\\x1b[2J\\x07\\x7f\\xc4\\x9b.htm lies "
                "outside the allowed root " +
                real + "/site\n");
}

// A named submit button after the fifth field is read as part of the
// directory: the line says so, whatever the path then met.
TEST(AllowedRoot, FieldAfterTheFifthIsNamed) {
  FixtureDir dir;
  dir.Write("site/areas/games.htm", ex::kChessListing);
  // The same wording is expected whatever the root, because the line names the extra field, not
  // what the path met.
  const std::string line =
      " is not there: the form sends a field after the fifth (\"go=Search\"), which the "
      "program reads as part of the directory\n";
  // Each case sends a directory field that carries one or more fields after the fifth, with the
  // path the line must name.
  const struct {
    const char* name;
    const char* root;
    std::string directory;
    std::string path;
  } cases[] = {
      {"beside the root", "site/areas", "site/areas&go=Search", "site\\areas&go=Search\\games.htm"},
      {"inside the root", "site", "site/areas&go=Search", "site\\areas&go=Search\\games.htm"},
      {"without a root", "", "site/areas&go=Search", "site\\areas&go=Search\\games.htm"},
      {"more fields", "site", "site/areas&go=Search&x=1", "site\\areas&go=Search&x=1\\games.htm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRequest run;
    run.program = AREASEARCH_EXE;
    run.working_directory = dir.path();
    // An empty root leaves AREASEARCH_ROOT unset, giving the run with no root.
    if (*c.root != '\0') run.environment["AREASEARCH_ROOT"] = c.root;
    run.stdin_bytes = "t=chess&a=Games&f=games.htm&b=&r=" + c.directory;
    ProgramResult result = RunProgram(run);
    EXPECT_EQ(result.stdout_bytes, ex::kHeader + ex::kErrorPage);
    EXPECT_EQ(result.exit_code, 0);
    // The named path keeps "&go=Search" inside the directory, with "/" turned into "\".
    EXPECT_EQ(result.stderr_bytes, "listing " + c.path + line);
  }
}

}  // namespace
}  // namespace areasearch::testing
