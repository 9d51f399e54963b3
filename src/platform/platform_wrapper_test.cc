/*
 * Checks that a PlatformWrapper with no overrides gives back what a FakePlatform answers for each
 * call. The fake is first primed with a file, standard input, an output kind, a flush error and an
 * environment value. Each call then goes through the wrapper, and the test compares either its
 * result or the side effect the fake recorded.
 */
#include "platform/platform_wrapper.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace areasearch {
namespace {

// A wrapper that overrides nothing behaves as the platform it wraps.
TEST(PlatformWrapper, ForwardsEveryCall) {
  FakePlatform fake;
  // Three bytes of content give a read of "abc" and a FileSize of 3.
  fake.files["p.htm"].content = "abc";
  fake.files["p.htm"].local_year = 1999;
  fake.standard_input = "xy";
  fake.output_kind = Platform::OutputKind::kCharacterDevice;
  // A nonzero value makes the pass-through visible: a wrapper that returned its own 0 would fail
  // the flush check.
  fake.flush_error = 7;
  fake.environment["AREASEARCH_ROOT"] = "/srv";
  PlatformWrapper wrapper(fake);
  EXPECT_EQ(&wrapper.target(), &fake);

  Platform::OpenResult opened = wrapper.OpenForReading("p.htm");
  ASSERT_EQ(opened.error, 0);
  char buffer[8];
  Platform::ReadResult read = wrapper.ReadFile(opened.handle, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, read.count), "abc");
  EXPECT_EQ(wrapper.FileSize(opened.handle), 3u);
  EXPECT_EQ(wrapper.CloseFile(opened.handle), 0);
  char* block = wrapper.TakeLargeBlock(Platform::kLargeBlockSize);
  // The fake counts blocks handed out. Going from 1 to 0 shows that both calls reached it.
  EXPECT_EQ(fake.large_blocks, 1);
  wrapper.GiveLargeBlock(block, Platform::kLargeBlockSize);
  EXPECT_EQ(fake.large_blocks, 0);
  // A name the fake does not hold comes back with the fake's own error 2, unchanged.
  EXPECT_EQ(wrapper.OpenForReading("missing.htm").error, 2);

  read = wrapper.ReadStandardInput(buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, read.count), "xy");
  EXPECT_FALSE(wrapper.StandardInputIsTerminal());
  EXPECT_EQ(wrapper.StandardOutputKind(), Platform::OutputKind::kCharacterDevice);
  EXPECT_EQ(wrapper.WriteStandardOutput("out", 3), 0);
  EXPECT_EQ(fake.output, "out");
  EXPECT_EQ(wrapper.FlushStandardOutput(), 7);

  std::optional<Platform::FoundEntry> found = wrapper.FindFirst("p.htm");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->local_year, 1999);
  EXPECT_FALSE(wrapper.FindFirst("missing.htm").has_value());
  // The fake resolves names against a fixed Windows root. It records OpenBeneath as "root|below".
  EXPECT_EQ(wrapper.ResolveExisting("p.htm").path, "C:\\site\\p.htm");
  EXPECT_EQ(wrapper.path_style(), PathStyle::kWindows);
  Platform::OpenResult beneath = wrapper.OpenBeneath("C:\\site", "p.htm");
  EXPECT_EQ(beneath.error, 0);
  EXPECT_EQ(fake.opened_beneath, std::vector<std::string>{"C:\\site|p.htm"});

  EXPECT_EQ(wrapper.EnvironmentValue("AREASEARCH_ROOT"), "/srv");
  // An unset variable gives an empty string, not a failure.
  EXPECT_EQ(wrapper.EnvironmentValue("TZ"), "");
  char name[32];
  std::size_t size = wrapper.ExecutableName(name, sizeof name);
  EXPECT_EQ(std::string(name, size), "areasearch");
  wrapper.ShowNote("note");
  EXPECT_EQ(fake.notes, std::vector<std::string>{"note"});
  wrapper.ShowFailure("title", "report");
  EXPECT_EQ(fake.failures, std::vector<std::string>{"title|report"});
  // ProcessExit passing through shows that the call reached the fake.
  EXPECT_THROW(wrapper.ExitProcess(3), ProcessExit);
}

}  // namespace
}  // namespace areasearch
