// Many runs at once against one large listing: every answer must be the
// very answer of a run on its own, and no run may fail.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture_dir.h"
#include "support/run_program.h"

namespace areasearch::testing {
namespace {

#ifdef AREASEARCH_SANITIZED
// The sanitizer build is several times slower; it runs one round of 20 at
// once.
constexpr int kRequests = 20;
#else
constexpr int kRequests = 200;
#endif
constexpr int kAtOnce = 20;

// About 10 MB: 60000 rows, one in a hundred holding the target.
std::string LargeListing() {
  std::string page = "<TABLE>\r\n";
  page.reserve(10'500'000);
  char row[512];
  for (int i = 0; i < 60000; ++i) {
    int n = std::snprintf(row, sizeof row,
                          "<TD ALIGN=LEFT>\r\n<A HREF=\"files/f%06d.zip\" >f%06d.zip</A>\r\n"
                          "<TD ALIGN=CENTER>01-02-99\r\n<TD ALIGN=RIGHT>%d\r\n<TD ALIGN=LEFT>\r\n"
                          "%s file number %d, kept for the load test of the search\r\n"
                          "second line of the description, padding to a realistic row size\r\n"
                          "<TR>\r\n",
                          i, i, i * 7, i % 100 == 0 ? "Needle" : "Plain", i);
    page.append(row, static_cast<std::size_t>(n));
  }
  return page;
}

TEST(Load, ConcurrentRunsGiveTheSingleRunAnswer) {
  FixtureDir dir;
  const std::string listing = LargeListing();
  ASSERT_GT(listing.size(), 9'000'000u);
  dir.Write("areas/big.htm", listing);
  ProgramRequest run;
  run.program = AREASEARCH_EXE;
  run.working_directory = dir.path();
  run.stdin_bytes = "t=needle&a=Big&f=big.htm&b=%2Ffiles%2F&r=areas";
  run.timeout_seconds = 120;
  const ProgramResult single = RunProgram(run);
  ASSERT_EQ(single.exit_code, 0);
  ASSERT_NE(single.stdout_bytes.find("<Hr>Found 600 matching file descriptions"),
            std::string::npos);

  std::atomic<int> next{0};
  std::atomic<int> failed{0};
  std::atomic<int> changed{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kAtOnce; ++w) {
    workers.emplace_back([&] {
      while (next.fetch_add(1) < kRequests) {
        ProgramResult result = RunProgram(run);
        if (result.exit_code != 0 || result.signal != 0 || result.timed_out ||
            !result.stderr_bytes.empty()) {
          ++failed;
        } else if (result.stdout_bytes != single.stdout_bytes) {
          ++changed;
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(changed.load(), 0);
}

}  // namespace
}  // namespace areasearch::testing
