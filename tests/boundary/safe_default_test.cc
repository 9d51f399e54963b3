// Safe by default, at the process boundary: each road by which a hostile
// page or visitor could reach a file, a hang or another site's texts is
// refused with the search-error page (exit code 0) and exactly one line on
// standard error, beside controls that are still served.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "boundary/outside_page.h"
#include "support/expected_pages.h"
#include "support/fixture_dir.h"
#include "support/run_program.h"

namespace areasearch::testing {
namespace {

namespace ex = areasearch::expected;

const std::string kRequest = "t=chess&a=Games&f=games.htm&b=&r=areas";
const std::string kResults = ex::kHeader + ex::ResultsHead("Games", "", "chess", "1") +
                             ex::ChessResultRow("areas\\games") + ex::kResultsTail;
const std::string kRefused = ex::kHeader + ex::kErrorPage;

struct Road {
  const char* name;
  std::map<std::string, std::string> environment;
  std::string expected_out;
  std::string expected_err;
};

ProgramResult RunIn(const FixtureDir& dir, const std::map<std::string, std::string>& environment,
                    const std::string& request) {
  ProgramRequest run;
  run.program = AREASEARCH_EXE;
  run.working_directory = dir.path();
  run.stdin_bytes = request;
  for (const auto& [name, value] : environment) run.environment[name] = value;
  return RunProgram(run);
}

TEST(RequestsFromOtherSites, RefusedRightAfterTheHeader) {
  FixtureDir dir;
  dir.Write("areas/games.htm", ex::kChessListing);
  const std::string other = " (AREASEARCH_ORIGINS lists the other sites allowed to post)\n";
  const Road roads[] = {
      {"no origin", {{"HTTP_HOST", "example.org"}}, kResults, ""},
      {"same site",
       {{"HTTP_ORIGIN", "http://example.org"}, {"HTTP_HOST", "example.org"}},
       kResults,
       ""},
      {"same site, host in another case",
       {{"HTTP_ORIGIN", "https://EXAMPLE.org:8080"},
        {"HTTP_HOST", "example.org:8080"},
        {"HTTPS", "on"}},
       kResults,
       ""},
      {"same site over https, as REQUEST_SCHEME says",
       {{"HTTP_ORIGIN", "https://example.org"},
        {"HTTP_HOST", "example.org"},
        {"REQUEST_SCHEME", "https"}},
       kResults,
       ""},
      // A forged plain-http page must not post into the https site.
      {"http origin for an https request",
       {{"HTTP_ORIGIN", "http://example.org"}, {"HTTP_HOST", "example.org"}, {"HTTPS", "on"}},
       kRefused,
       "request from another site refused: origin http://example.org, host example.org, but the "
       "request came by https" +
           other},
      {"http origin for a request whose scheme is https",
       {{"HTTP_ORIGIN", "http://example.org"},
        {"HTTP_HOST", "example.org"},
        {"REQUEST_SCHEME", "https"}},
       kRefused,
       "request from another site refused: origin http://example.org, host example.org, but the "
       "request came by https" +
           other},
      {"https origin for an http request",
       {{"HTTP_ORIGIN", "https://example.org"}, {"HTTP_HOST", "example.org"}},
       kRefused,
       "request from another site refused: origin https://example.org, host example.org, but the "
       "request came by http" +
           other},
      {"http origin listed for an https request",
       {{"HTTP_ORIGIN", "http://example.org"},
        {"HTTP_HOST", "example.org"},
        {"HTTPS", "on"},
        {"AREASEARCH_ORIGINS", "http://example.org"}},
       kResults,
       ""},
      {"empty origin", {{"HTTP_ORIGIN", ""}, {"HTTP_HOST", "example.org"}}, kResults, ""},
      {"listed origin",
       {{"HTTP_ORIGIN", "https://www.example.org"},
        {"HTTP_HOST", "example.org"},
        {"AREASEARCH_ORIGINS", "https://a.example https://www.example.org"}},
       kResults,
       ""},
      {"another site",
       {{"HTTP_ORIGIN", "http://evil.example"}, {"HTTP_HOST", "example.org"}},
       kRefused,
       "request from another site refused: origin http://evil.example, host example.org" + other},
      {"null origin",
       {{"HTTP_ORIGIN", "null"}, {"HTTP_HOST", "example.org"}},
       kRefused,
       "request from another site refused: origin null, host example.org" + other},
      {"origin without a host",
       {{"HTTP_ORIGIN", "http://example.org"}},
       kRefused,
       "request from another site refused: origin http://example.org, host " + other},
      {"another port",
       {{"HTTP_ORIGIN", "http://example.org:81"}, {"HTTP_HOST", "example.org"}},
       kRefused,
       "request from another site refused: origin http://example.org:81, host example.org" + other},
      {"control bytes in the origin",
       {{"HTTP_ORIGIN", "http://e\x1b[2J"}, {"HTTP_HOST", "example.org"}},
       kRefused,
       "request from another site refused: origin http://e\\x1b[2J, host example.org" + other},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    ProgramResult result = RunIn(dir, road.environment, kRequest);
    EXPECT_EQ(result.stdout_bytes, road.expected_out);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.stderr_bytes, road.expected_err);
  }
}

// Refused before the form is even decoded: a cross-site text/plain form
// sends whatever bytes it likes.
TEST(RequestsFromOtherSites, RefusedWhateverTheBody) {
  FixtureDir dir;
  dir.Write("areas/games.htm", ex::kChessListing);
  ProgramResult result =
      RunIn(dir, {{"HTTP_ORIGIN", "http://evil.example"}, {"HTTP_HOST", "example.org"}},
            "t=chess&a=<script>alert(1)</script>=&f=games.htm&b=http://evil.example/&r=areas");
  EXPECT_EQ(result.stdout_bytes, kRefused);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_NE(result.stderr_bytes.find("request from another site refused"), std::string::npos);
}

// A chain of directories below `base`, made one component at a time, so that
// its whole path may be longer than any path the system resolves. Gives the
// chain's text relative to `base`.
std::string MakeChain(const std::string& base, char letter, int components) {
  const std::string name(200, letter);
  std::string chain;
  int directory = open(base.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < components && directory >= 0; ++i) {
    mkdirat(directory, name.c_str(), 0755);
    int next = openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(directory);
    directory = next;
    chain += (i == 0 ? "" : "/") + name;
  }
  if (directory >= 0) close(directory);
  return chain;
}

// Writes a file at the end of a chain that may be too long to name at once.
void WriteBelow(const std::string& base, const std::string& chain, const std::string& name,
                const std::string& bytes) {
  int directory = open(base.c_str(), O_RDONLY | O_DIRECTORY);
  std::size_t start = 0;
  while (directory >= 0 && start < chain.size()) {
    std::size_t end = chain.find('/', start);
    if (end == std::string::npos) end = chain.size();
    int next = openat(directory, chain.substr(start, end - start).c_str(), O_RDONLY | O_DIRECTORY);
    close(directory);
    directory = next;
    start = end + 1;
  }
  ASSERT_GE(directory, 0);
  int fd = openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  close(directory);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

// Removes everything below `directory` (a descriptor), however deep.
void RemoveBelow(int directory) {
  std::vector<std::string> names;
  int copy = dup(directory);
  DIR* listing = fdopendir(copy);
  if (listing == nullptr) return;
  while (struct dirent* item = readdir(listing)) {
    std::string name = item->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(listing);
  for (const std::string& name : names) {
    int child = openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (child >= 0) {
      RemoveBelow(child);
      close(child);
      unlinkat(directory, name.c_str(), AT_REMOVEDIR);
    } else {
      unlinkat(directory, name.c_str(), 0);
    }
  }
}

struct RoadCase {
  const char* name;
  std::map<std::string, std::string> environment;
  std::string request;
  // The page after the header: the search-error page, unless the road is a
  // control that is still served.
  std::string expected_out;
  // "@" stands for the fixture's resolved path.
  std::string expected_err;
  int exit_code = 0;
};

std::string Expand(std::string text, const std::string& fixture) {
  for (std::size_t at = 0; (at = text.find('@', at)) != std::string::npos; at += fixture.size()) {
    text.replace(at, 1, fixture);
  }
  return text;
}

// Every road by which a hostile page or visitor reached a file, a hang or
// another site's texts, each refused with its line; and the controls.
TEST(SafeByDefault, EveryRoadIsRefusedWithItsLine) {
  FixtureDir dir;
  namespace fs = std::filesystem;
  dir.Write("site/areas/games.htm", ex::kChessListing);
  dir.Write("site/areas/x.htm", ex::kChessListing);
  dir.Write("site/areas/old.htm", ex::kChessListing);
  dir.SetModified("site/areas/old.htm", 157766400);  // 1975-01-01
  dir.Write("outside/secret.htm", kOutsidePage);
  const std::string fixture = fs::canonical(dir.path()).string();
  // A FIFO inside the root that a writer holds open: a read would wait for
  // ever.
  const std::string fifo = dir.PathOf("site/areas/fifo.htm");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  // A symlink inside the root to a directory whose real path is too long to
  // resolve: outside/s names a long chain, and L goes on below it.
  const std::string outside = dir.PathOf("outside");
  const std::string first = MakeChain(outside, 'd', 15);
  fs::create_symlink(first, outside + "/s");
  const std::string second = MakeChain(outside + "/s", 'e', 5);
  fs::create_symlink(fixture + "/outside/s/" + second, dir.PathOf("site/areas/L"));
  WriteBelow(outside, first + "/" + second, "f.htm", kOutsidePage);
  WriteBelow(outside, first + "/" + second.substr(0, second.rfind('/')), "x.htm", kOutsidePage);
  fs::create_symlink("loop", dir.PathOf("site/areas/loop"));

  const std::map<std::string, std::string> server = {{"GATEWAY_INTERFACE", "CGI/1.1"}};
  const std::map<std::string, std::string> root = {{"GATEWAY_INTERFACE", "CGI/1.1"},
                                                   {"AREASEARCH_ROOT", "site"}};
  auto with = [](std::map<std::string, std::string> base, std::map<std::string, std::string> more) {
    base.insert(more.begin(), more.end());
    return base;
  };
  auto request = [](const std::string& listing, const std::string& directory) {
    return "t=chess&a=Games&f=" + listing + "&b=&r=" + directory;
  };
  const std::string results = ex::kHeader + ex::ResultsHead("Games", "", "chess", "1") +
                              ex::ChessResultRow("site\\areas\\games") + ex::kResultsTail;
  const std::string other = " (AREASEARCH_ORIGINS lists the other sites allowed to post)\n";
  const std::string no_root =
      " refused: no allowed root; set AREASEARCH_ROOT to the directory that holds the file "
      "areas\n";
  const RoadCase roads[] = {
      // 1. A server that passes no root.
      {"server without a root: the request body as listing", server, request("0", "/proc/self/fd"),
       kRefused, "listing \\proc\\self\\fd\\0" + no_root},
      {"server without a root: an endless device", server, request("zero", "/dev"), kRefused,
       "listing \\dev\\zero" + no_root},
      {"server without a root: even a real page", server, request("games.htm", "site/areas"),
       kRefused, "listing site\\areas\\games.htm" + no_root},
      {"shell without a root: the request body is no regular file",
       {},
       request("0", "/proc/self/fd"),
       kRefused,
       "listing \\proc\\self\\fd\\0 is not a regular file\n"},
      // 2. A cross-site post, text/plain with a foreign base URL.
      {"cross-site post",
       with(root, {{"HTTP_ORIGIN", "http://evil.example"}, {"HTTP_HOST", "example.org"}}),
       "t=chess&a=<script>alert(1)</script>&f=games.htm&b=http://evil.example/&r=site/areas\r\n",
       kRefused,
       "request from another site refused: origin http://evil.example, host example.org" + other},
      // 3. A FIFO inside the root that a writer holds open.
      {"FIFO with a writer inside the root", root, request("fifo.htm", "site/areas"), kRefused,
       "listing site\\areas\\fifo.htm is not a regular file\n"},
      // 4. Wildcards inside the root.
      {"wildcard inside the root", root, request("gam*.htm", "site/areas"), kRefused,
       "listing site\\areas\\gam*.htm refused: \"*\" and \"?\" are not allowed under the allowed "
       "root "
       "@/site\n"},
      {"wildcard for a dotfile", root, request(".?*", "site/areas"), kRefused,
       "listing site\\areas\\.?* refused: \"*\" and \"?\" are not allowed under the allowed root "
       "@/site\n"},
      // 5. A symlink to a path longer than the system's limit is resolved
      // all the same, never taken as written; one that cannot be resolved
      // at all is refused.
      {"symlink to a path longer than the limit", root, request("L/f.htm", "site/areas"), kRefused,
       "listing site\\areas\\L\\f.htm refused: @/outside/" + first + "/" + second +
           "/f.htm lies outside the allowed root @/site\n"},
      {"'..' after such a symlink", root, request("L/../x.htm", "site/areas"), kRefused,
       "listing site\\areas\\L\\..\\x.htm refused: @/outside/" + first + "/" +
           second.substr(0, second.rfind('/')) + "/x.htm lies outside the allowed root @/site\n"},
      {"symlink loop", root, request("loop/x.htm", "site/areas"), kRefused,
       "listing site\\areas\\loop\\x.htm refused: it cannot be resolved inside the allowed root "
       "@/site\n"},
      // The other causes of the search-error page, each with its line.
      {"time outside 1980 to 2107", root, request("old.htm", "site/areas"), kRefused,
       "listing site\\areas\\old.htm has a time outside 1980 to 2107 (year 1975)\n"},
      {"longer than 259 bytes", root, request(std::string(250, 'n'), "site/areas"), kRefused,
       "listing site\\areas\\" + std::string(250, 'n') + " is longer than 259 bytes\n"},
      {"outside the root", root, request("secret.htm", "outside"), kRefused,
       "listing outside\\secret.htm refused: @/outside/secret.htm lies outside the allowed root "
       "@/site\n"},
      // Controls, still served.
      {"same-site post",
       with(
           root,
           {{"HTTP_ORIGIN", "https://example.org"}, {"HTTP_HOST", "example.org"}, {"HTTPS", "on"}}),
       request("games.htm", "site/areas"), results, ""},
      {"post without an origin", with(root, {{"HTTP_HOST", "example.org"}}),
       request("games.htm", "site/areas"), results, ""},
      {"shell without a root", {}, request("games.htm", "site/areas"), results, ""},
      {"shell without a root: wildcards as before",
       {},
       request("gam*.htm", "site/areas"),
       ex::kHeader + ex::IoReport("00402010", "I/O error 123"),
       "failure report EInOutError at 00402010: I/O error 123; listing "
       "site\\areas\\gam*.htm\n",
       1},
      {"shell without a root: a wildcard that finds nothing",
       {},
       request("*.txt", "site/areas"),
       kRefused,
       "listing site\\areas\\*.txt is missing\n"},
  };
  for (const RoadCase& road : roads) {
    SCOPED_TRACE(road.name);
    ProgramRequest run;
    run.program = AREASEARCH_EXE;
    run.working_directory = dir.path();
    run.stdin_bytes = road.request;
    run.timeout_seconds = 10;
    for (const auto& [name, value] : road.environment) run.environment[name] = value;
    ProgramResult result = RunProgram(run);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.stdout_bytes.find("secret"), std::string::npos);
    EXPECT_EQ(result.stdout_bytes, road.expected_out == kRefused ? kRefused : road.expected_out);
    EXPECT_EQ(result.exit_code, road.exit_code);
    EXPECT_EQ(result.stderr_bytes, Expand(road.expected_err, fixture));
  }
  close(writer);
  int outside_fd = open(outside.c_str(), O_RDONLY | O_DIRECTORY);
  RemoveBelow(outside_fd);
  close(outside_fd);
}

// A request body in a file inside the root, handed over as standard input:
// naming that file, by its name or through /proc/self/fd, never reads the
// request back as a listing. The body's lines after the request are a page
// that would give a results row.
TEST(SafeByDefault, StandardInputIsNoListing) {
  FixtureDir dir;
  const std::string body_of = "\r\n" + kOutsidePage;
  struct {
    const char* name;
    std::string listing, directory;
    std::string path;  // as the line names it
  } cases[] = {
      {"by its name", "request.txt", "site", "site\\request.txt"},
      {"through /proc/self/fd", "0", "%2Fproc%2Fself%2Ffd", "\\proc\\self\\fd\\0"},
  };
  for (const auto& c : cases) {
    for (bool with_root : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (with_root ? ", under a root" : ", from a shell"));
      const std::string request = "t=chess&a=Games&f=" + c.listing + "&b=&r=" + c.directory;
      dir.Write("site/request.txt", request + body_of);
      ProgramRequest run;
      run.program = AREASEARCH_EXE;
      run.working_directory = dir.path();
      run.stdin_path = dir.PathOf("site/request.txt");
      // The root holds /proc too when it is "/", as DOCUMENT_ROOT=/ would.
      if (with_root) run.environment["AREASEARCH_ROOT"] = "/";
      ProgramResult result = RunProgram(run);
      EXPECT_EQ(result.stdout_bytes, kRefused);
      EXPECT_EQ(result.exit_code, 0);
      EXPECT_EQ(result.stderr_bytes,
                "listing " + c.path + " is the program's own standard input\n");
    }
  }
}

}  // namespace
}  // namespace areasearch::testing
