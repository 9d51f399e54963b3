// A symlink inside the allowed root swapped between a page inside and a page
// outside while requests run: the open itself is confined, so no outside
// byte is ever served, with /proc mounted and without it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "boundary/outside_page.h"
#include "support/expected_pages.h"
#include "support/fixture_dir.h"
#include "support/run_program.h"

namespace areasearch::testing {
namespace {

namespace ex = areasearch::expected;
namespace fs = std::filesystem;

// The race is run until both of its sides were met this many times: runs
// that read the page inside, and runs that found the link swapped out. On a
// busy machine that takes more runs, never a failure; kMaxRuns only stops a
// swapper that never gets to run.
constexpr int kEachSide = 5;
constexpr int kMaxRuns = 5000;

// Runs the program directly, or in a mount namespace where /proc is an
// empty file system.
ProgramRequest Request(const FixtureDir& dir, bool without_proc) {
  ProgramRequest run;
  run.working_directory = dir.path();
  run.environment["AREASEARCH_ROOT"] = "site";
  run.environment["GATEWAY_INTERFACE"] = "CGI/1.1";
  run.stdin_bytes = "t=chess&a=Games&f=link.htm&b=&r=site/areas";
  run.timeout_seconds = 10;
  if (without_proc) {
    run.program = "/usr/bin/unshare";
    run.arguments = {"--mount", "/bin/sh", "-c",
                     "/usr/bin/mount -t tmpfs none /proc && exec \"$0\"", AREASEARCH_EXE};
  } else {
    run.program = AREASEARCH_EXE;
  }
  return run;
}

// Why /proc cannot be hidden here, or empty when it can.
std::string CannotHideProc(const FixtureDir& dir) {
  if (access("/usr/bin/unshare", X_OK) != 0 || access("/usr/bin/mount", X_OK) != 0) {
    return "unshare or mount is missing";
  }
  ProgramRequest probe;
  probe.program = "/usr/bin/unshare";
  probe.arguments = {"--mount", "/bin/sh", "-c",
                     "/usr/bin/mount -t tmpfs none /proc && test ! -e /proc/self"};
  probe.working_directory = dir.path();
  ProgramResult result = RunProgram(probe);
  if (result.exit_code != 0) {
    return "no mount namespace with an empty /proc on this machine: " + result.stderr_bytes;
  }
  return "";
}

struct RaceCount {
  int runs = 0;
  int inside = 0;
  int outside = 0;
  // Runs that met the link swapped to the outside page: the search-error page.
  int refused = 0;
};

RaceCount Race(bool without_proc) {
  FixtureDir dir;
  dir.Write("site/areas/in.htm", ex::kChessListing);
  dir.Write("outside/secret.htm", kOutsidePage);
  const std::string link = dir.PathOf("site/areas/link.htm");
  const std::string swap = dir.PathOf("site/areas/swap.htm");
  fs::create_symlink("in.htm", link);
  const std::string targets[] = {"in.htm", dir.PathOf("outside/secret.htm")};
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    for (unsigned i = 0; !stop.load(); ++i) {
      fs::remove(swap);
      fs::create_symlink(targets[i % 2], swap);
      std::rename(swap.c_str(), link.c_str());
    }
  });
  RaceCount count;
  const ProgramRequest run = Request(dir, without_proc);
  while (count.runs < kMaxRuns && (count.inside < kEachSide || count.refused < kEachSide)) {
    ProgramResult result = RunProgram(run);
    ++count.runs;
    if (result.stdout_bytes.find("secret") != std::string::npos) ++count.outside;
    if (result.stdout_bytes.find("chess.zip") != std::string::npos) ++count.inside;
    if (result.stdout_bytes == ex::kHeader + ex::kErrorPage) ++count.refused;
  }
  stop = true;
  swapper.join();
  return count;
}

TEST(SwappedSymlink, NoOutsideByteWithProc) {
  RaceCount count = Race(false);
  EXPECT_EQ(count.outside, 0) << count.runs << " runs";
  // The race was run: requests met both sides of the swap.
  EXPECT_GE(count.inside, kEachSide) << count.runs << " runs";
  EXPECT_GE(count.refused, kEachSide) << count.runs << " runs";
}

TEST(SwappedSymlink, NoOutsideByteWithoutProc) {
  {
    FixtureDir dir;
    std::string reason = CannotHideProc(dir);
    if (!reason.empty()) GTEST_SKIP() << reason;
  }
  RaceCount count = Race(true);
  EXPECT_EQ(count.outside, 0) << count.runs << " runs";
  EXPECT_GE(count.inside, kEachSide) << count.runs << " runs";
  EXPECT_GE(count.refused, kEachSide) << count.runs << " runs";
}

}  // namespace
}  // namespace areasearch::testing
