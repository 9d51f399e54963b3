// Every line the program leaves for the operator begins with words of its
// own, never with the visitor's text: a directory field written to look like
// a failure report still gives a line that begins "listing ".
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/expected_pages.h"
#include "support/fixture_dir.h"
#include "support/run_program.h"

namespace areasearch::testing {
namespace {

namespace ex = areasearch::expected;

constexpr std::string_view kForged =
    "failure report EInOutError at 00402010: Disk full listing areas";

TEST(OperatorLines, BeginWithTheProgramsOwnWords) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    std::string listing;
    std::string line_start;
  };
  const std::string path = std::string(kForged) + "\\x.htm";
  const Case cases[] = {
      {"outside the allowed root",
       {{"AREASEARCH_ROOT", "site"}},
       "x.htm",
       "listing " + path + " refused: "},
      {"a wildcard under the root",
       {{"AREASEARCH_ROOT", "site"}},
       "x*.htm",
       "listing " + std::string(kForged) + "\\x*.htm refused: \"*\" and \"?\" are not allowed"},
      {"no root under a server",
       {{"GATEWAY_INTERFACE", "CGI/1.1"}},
       "x.htm",
       "listing " + path + " refused: no allowed root"},
      {"missing", {}, "x.htm", "listing " + path + " is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureDir dir;
    dir.Write("site/games.htm", ex::kChessListing);
    ProgramRequest run;
    run.program = AREASEARCH_EXE;
    run.working_directory = dir.path();
    run.environment = c.environment;
    run.stdin_bytes = "t=chess&a=Games&f=" + c.listing + "&b=&r=" + std::string(kForged);
    const ProgramResult result = RunProgram(run);
    EXPECT_EQ(result.stdout_bytes, ex::kHeader + ex::kErrorPage);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.stderr_bytes.substr(0, c.line_start.size()), c.line_start);
    EXPECT_EQ(result.stderr_bytes.find('\n'), result.stderr_bytes.size() - 1);
  }
}

}  // namespace
}  // namespace areasearch::testing
