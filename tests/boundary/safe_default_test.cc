// Safe by default, at the process boundary: each road by which a hostile
// page or visitor could reach a file, a hang or another site's texts is
// refused with the search-error page (exit code 0) and exactly one line on
// standard error, beside controls that are still served.
#include <gtest/gtest.h>

#include <map>
#include <string>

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
       {{"HTTP_ORIGIN", "https://EXAMPLE.org:8080"}, {"HTTP_HOST", "example.org:8080"}},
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

}  // namespace
}  // namespace areasearch::testing
