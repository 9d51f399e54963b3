// Whole runs in process through the fake platform: the races and faults that
// the real file system cannot make certain, and every road of a run, so that
// the sanitizer build's leak check sees each of them end.
#include <gtest/gtest.h>

#include <string>

#include "request/request_driver.h"
#include "support/expected_pages.h"
#include "support/fake_platform.h"

namespace areasearch {
namespace {

namespace ex = areasearch::expected;

const std::string kPath = "areas\\games.htm";
const std::string kResultsPage = ex::kHeader + ex::ResultsHead("Games", "", "chess", "1") +
                                 ex::ChessResultRow("areas\\games") + ex::kResultsTail;

struct Run {
  int code = -1;
};

Run RunWith(FakePlatform& platform, std::string request) {
  platform.standard_input = std::move(request);
  Run run;
  try {
    RunRequest(platform);
  } catch (const ProcessExit& exit) {
    run.code = exit.code;
  }
  return run;
}

FakePlatform WithListing() {
  FakePlatform platform;
  platform.files[kPath].content = ex::kChessListing;
  return platform;
}

// Gone between the driver's existence test and the reader's: the note, then
// the search-error page.
TEST(InProcess, ListingVanishesBeforeTheReaderLooks) {
  FakePlatform platform = WithListing();
  platform.vanish_after_finds[kPath] = 1;
  EXPECT_EQ(RunWith(platform, "t=chess&a=Games&f=games.htm&b=&r=areas").code, 0);
  EXPECT_EQ(platform.output, ex::kHeader + ex::kErrorPage);
  EXPECT_EQ(platform.notes, std::vector<std::string>{kPath + " not found"});
  EXPECT_TRUE(platform.opened_paths.empty());
}

// Gone between the reader's existence test and its open: a failure.
TEST(InProcess, ListingVanishesBeforeTheOpen) {
  FakePlatform platform = WithListing();
  platform.files[kPath].open_error = 2;
  EXPECT_EQ(RunWith(platform, "t=chess&a=Games&f=games.htm&b=&r=areas").code, 1);
  EXPECT_EQ(platform.output, ex::kHeader + ex::IoReport("00402010", "File not found"));
  EXPECT_TRUE(platform.notes.empty());
}

// The refusal of the allowed root is one note, its control bytes escaped.
TEST(InProcess, RefusedListingGivesTheNoteAndTheErrorPage) {
  FakePlatform platform = WithListing();
  const std::string path = "areas\n\\games.htm";
  platform.environment["AREASEARCH_ROOT"] = "C:\\srv\\site";
  platform.resolved["C:\\srv\\site"] = {Platform::ResolvedPath::Outcome::kResolved,
                                        "C:\\srv\\site"};
  platform.resolved[path] = {Platform::ResolvedPath::Outcome::kResolved,
                             "C:\\srv\\areas\n\\games.htm"};
  EXPECT_EQ(RunWith(platform, "t=chess&a=Games&f=games.htm&b=&r=areas\n").code, 0);
  EXPECT_EQ(platform.output, ex::kHeader + ex::kErrorPage);
  EXPECT_EQ(platform.notes, std::vector<std::string>{
                                "areas\\x0a\\games.htm refused: C:\\srv\\areas\\x0a\\games.htm "
                                "lies outside the allowed root C:\\srv\\site"});
}

// Only the last flush fails: the page did not arrive whole, so the run does
// not pass for a success, and there is nothing left to report with.
TEST(InProcess, FailedLastFlushEndsWithExitCode1) {
  FakePlatform platform = WithListing();
  const std::size_t last_chunk = kResultsPage.size() / 128 * 128;
  ASSERT_LT(last_chunk, kResultsPage.size());
  platform.failing_output_byte = last_chunk;
  platform.write_error = 101;
  EXPECT_EQ(RunWith(platform, "t=chess&a=Games&f=games.htm&b=&r=areas").code, 1);
  EXPECT_EQ(platform.output, kResultsPage.substr(0, last_chunk));
}

// Each road once; under the sanitizer build, a leak on any of them fails the
// test binary.
TEST(InProcess, EveryRoadEnds) {
  struct {
    const char* name;
    std::string request;
    int failing_read;
    std::string expected;
    int code;
  } cases[] = {
      {"results", "t=chess&a=Games&f=games.htm&b=&r=areas", 0, kResultsPage, 0},
      {"not found", "t=go&a=Games&f=games.htm&b=&r=areas", 0,
       ex::kHeader + ex::NotFoundPage("go", "Games"), 0},
      {"bad form", "t=chess", 0, ex::kHeader + ex::kErrorPage, 0},
      {"no listing", "t=chess&a=Games&f=none.htm&b=&r=areas", 0, ex::kHeader + ex::kErrorPage, 0},
      {"listing read fails", "t=chess&a=Games&f=games.htm&b=&r=areas", 1,
       ex::kHeader + ex::IoReport("00402020", "I/O error 1005"), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform = WithListing();
    platform.files[kPath].failing_read = c.failing_read;
    platform.files[kPath].read_error = 1005;
    EXPECT_EQ(RunWith(platform, c.request).code, c.code);
    EXPECT_EQ(platform.output, c.expected);
  }
}

}  // namespace
}  // namespace areasearch
