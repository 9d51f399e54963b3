// The real platform of the build against the real file system: the same
// expectations hold for the POSIX and the Windows half, except where a row
// says otherwise.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace areasearch {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// A fresh directory, removed with everything in it at the end of the test.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::temp_directory_path() / (std::string("areasearch-platform-") + test->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "sub");
  }
  void TearDown() override { fs::remove_all(root_); }

  // The path as the program builds it: backslashes throughout.
  std::string Built(const std::string& relative) const {
    std::string path = (root_ / relative).string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  }

  void Write(const std::string& relative, const std::string& bytes) const {
    std::ofstream out(root_ / relative, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::string ReadAll(Platform::Handle handle) {
    std::string bytes;
    char buffer[7];
    for (;;) {
      Platform::ReadResult read = platform_.ReadFile(handle, buffer, sizeof buffer);
      EXPECT_EQ(read.error, 0);
      if (read.count == 0 || read.error != 0) return bytes;
      bytes.append(buffer, read.count);
    }
  }

  Platform& platform_ = SystemPlatform();
  fs::path root_;
};

TEST_F(PlatformTest, ReadsEveryByteUnchanged) {
  const std::string bytes(
      "a\r\nb\nc\rd\x1a"
      "e\0f\xff\x80\r\n",
      15);
  Write("page.htm", bytes);
  Platform::OpenResult opened = platform_.OpenForReading(Built("page.htm"));
  ASSERT_EQ(opened.error, 0);
  EXPECT_EQ(ReadAll(opened.handle), bytes);
  EXPECT_EQ(platform_.CloseFile(opened.handle), 0);
}

TEST_F(PlatformTest, AnOpenListingCanBeRewrittenMeanwhile) {
  Write("page.htm", "old");
  Platform::OpenResult opened = platform_.OpenForReading(Built("page.htm"));
  ASSERT_EQ(opened.error, 0);
  Platform::OpenResult second = platform_.OpenForReading(Built("page.htm"));
  ASSERT_EQ(second.error, 0);
  {
    std::ofstream writer(root_ / "page.htm", std::ios::binary | std::ios::app);
    ASSERT_TRUE(writer.is_open());
    writer << "new";
  }
  EXPECT_EQ(ReadAll(opened.handle), "oldnew");
  EXPECT_EQ(platform_.CloseFile(opened.handle), 0);
  EXPECT_EQ(platform_.CloseFile(second.handle), 0);
}

TEST_F(PlatformTest, RefusalsGiveTheTableNumbers) {
  Write("page.htm", "x");
  static const struct {
    const char* path;
    int error;
  } kCases[] = {
      {"missing.htm", 2}, {"sub", 5},  // a directory
  };
  for (const auto& c : kCases) {
    Platform::OpenResult opened = platform_.OpenForReading(Built(c.path));
    EXPECT_EQ(opened.error, c.error) << c.path;
    if (opened.error == 0) platform_.CloseFile(opened.handle);
  }
}

// On Windows these names are devices in every directory; opening one could
// hang on a serial port. On POSIX they are ordinary names that do not exist.
TEST_F(PlatformTest, DeviceNamesAreNotThere) {
  static const char* const kNames[] = {"NUL",  "con",      "CON.htm",  "aux.txt",
                                       "COM1", "lpt1.htm", "sub\\nul", "PRN"};
  for (const char* name : kNames) {
    EXPECT_FALSE(platform_.FindFirst(Built(name)).has_value()) << name;
    Platform::OpenResult opened = platform_.OpenForReading(Built(name));
    EXPECT_EQ(opened.error, 2) << name;
    if (opened.error == 0) platform_.CloseFile(opened.handle);
  }
  EXPECT_FALSE(platform_.FindFirst("NUL").has_value());
  EXPECT_EQ(platform_.OpenForReading("NUL").error, 2);
}

TEST_F(PlatformTest, FindFirstTellsDirectoriesAndMatchesWildcards) {
  Write("page.htm", "x");
  std::optional<Platform::FoundEntry> file = platform_.FindFirst(Built("page.htm"));
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->kind, Platform::FileKind::kRegularFile);
  std::optional<Platform::FoundEntry> directory = platform_.FindFirst(Built("sub"));
  ASSERT_TRUE(directory.has_value());
  EXPECT_EQ(directory->kind, Platform::FileKind::kDirectory);
  EXPECT_TRUE(platform_.FindFirst(Built("p?ge.*")).has_value());
  EXPECT_TRUE(platform_.FindFirst(Built("*ge.htm")).has_value());
  EXPECT_FALSE(platform_.FindFirst(Built("*.txt")).has_value());
  EXPECT_FALSE(platform_.FindFirst(Built("missing.htm")).has_value());
  // Windows matches names without regard to letter case.
  EXPECT_EQ(platform_.FindFirst(Built("PAGE.HTM")).has_value(), kWindows);
  EXPECT_EQ(platform_.FindFirst(Built("P*.HTM")).has_value(), kWindows);
}

TEST_F(PlatformTest, FindFirstGivesTheLocalYearOfTheLastChange) {
  using std::chrono::sys_days;
  using namespace std::chrono_literals;
  static const struct {
    sys_days day;
    int year;
  } kCases[] = {
      {sys_days(1979y / 6 / 1), 1979},
      {sys_days(1980y / 6 / 1), 1980},
      {sys_days(2107y / 6 / 1), 2107},
      {sys_days(2108y / 6 / 1), 2108},
  };
  Write("page.htm", "x");
  for (const auto& c : kCases) {
    fs::last_write_time(root_ / "page.htm",
                        std::chrono::file_clock::from_sys(std::chrono::sys_seconds(c.day)));
    std::optional<Platform::FoundEntry> entry = platform_.FindFirst(Built("page.htm"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->local_year, c.year);
  }
}

TEST_F(PlatformTest, ExecutableNameHasNoDirectory) {
  char name[64];
  std::string got(name, platform_.ExecutableName(name, sizeof name));
  EXPECT_EQ(got, kWindows ? "unit_tests.exe" : "unit_tests");
  EXPECT_EQ(platform_.ExecutableName(name, 4), 4u);
  EXPECT_EQ(std::string(name, 4), "unit");
}

}  // namespace
}  // namespace areasearch
