// The real platform of the build against the real file system: the same
// expectations hold for the POSIX and the Windows half, except where a row
// says otherwise.
#include "platform/platform.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <iterator>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/access_policy.h"
#include "platform/inside_root.h"
#include "platform/platform_wrapper.h"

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

#ifndef _WIN32
// Near New Year the local year is not the year in UTC: the zone decides.
TEST_F(PlatformTest, FindFirstAsksTheZoneForTheYearNearNewYear) {
  using std::chrono::hours;
  using std::chrono::sys_days;
  using namespace std::chrono_literals;
  static const struct {
    const char* zone;
    std::chrono::sys_seconds time;
    int year;
  } kCases[] = {
      // 22:00 UTC on New Year's Eve is already 1980 three hours east.
      {"XYZ-3", sys_days(1979y / 12 / 31) + hours(22), 1980},
      {"UTC0", sys_days(1979y / 12 / 31) + hours(22), 1979},
      // 03:00 UTC on New Year's Day is still 2107 five hours west.
      {"XYZ+5", sys_days(2108y / 1 / 1) + hours(3), 2107},
      {"UTC0", sys_days(2108y / 1 / 1) + hours(3), 2108},
      // A day away from New Year, the year is the year in UTC in any zone.
      {"XYZ-14", sys_days(1980y / 1 / 3) + hours(1), 1980},
      {"XYZ+12", sys_days(2107y / 12 / 29) + hours(23), 2107},
  };
  const char* const saved = std::getenv("TZ");
  const std::string saved_zone = saved == nullptr ? "" : saved;
  Write("page.htm", "x");
  for (const auto& c : kCases) {
    setenv("TZ", c.zone, 1);
    tzset();
    fs::last_write_time(root_ / "page.htm", std::chrono::file_clock::from_sys(c.time));
    std::optional<Platform::FoundEntry> entry = platform_.FindFirst(Built("page.htm"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->local_year, c.year) << c.zone;
  }
  if (saved == nullptr) {
    unsetenv("TZ");
  } else {
    setenv("TZ", saved_zone.c_str(), 1);
  }
  tzset();
}
#endif

// The system calls under the allowed root: resolution, and the open beneath
// the resolved root that no symlink can lead out of.
TEST_F(PlatformTest, ResolvesAndOpensBeneathTheRoot) {
  Write("page.htm", "inside");
  Write("sub/deeper.htm", "deeper");
  const Platform::ResolvedPath root = platform_.ResolveExisting(Built(""));
  ASSERT_EQ(root.outcome, Platform::ResolvedPath::Outcome::kResolved);
  const Platform::ResolvedPath page = platform_.ResolveExisting(Built("sub\\..\\page.htm"));
  ASSERT_EQ(page.outcome, Platform::ResolvedPath::Outcome::kResolved);
  EXPECT_EQ(BelowRoot(root.path, page.path, platform_.path_style()), "page.htm");
  EXPECT_EQ(platform_.ResolveExisting(Built("missing.htm")).outcome,
            Platform::ResolvedPath::Outcome::kMissing);
  EXPECT_EQ(platform_.ResolveExisting(Built("missing\\page.htm")).outcome,
            Platform::ResolvedPath::Outcome::kMissing);

  const std::string separator = kWindows ? "\\" : "/";
  Platform::OpenResult opened = platform_.OpenBeneath(root.path, "page.htm");
  ASSERT_EQ(opened.error, 0);
  EXPECT_EQ(opened.kind, Platform::FileKind::kRegularFile);
  EXPECT_EQ(ReadAll(opened.handle), "inside");
  EXPECT_EQ(platform_.CloseFile(opened.handle), 0);
  opened = platform_.OpenBeneath(root.path, "sub" + separator + "deeper.htm");
  ASSERT_EQ(opened.error, 0);
  EXPECT_EQ(ReadAll(opened.handle), "deeper");
  EXPECT_EQ(platform_.CloseFile(opened.handle), 0);
  EXPECT_EQ(platform_.OpenBeneath(root.path, "missing.htm").error, 2);
  EXPECT_EQ(platform_.OpenBeneath(root.path, "sub").error, 5);
}

#ifdef _WIN32
// Under an allowed root, a path on another share or drive is refused by its
// text: the system is asked about the root alone. A visitor's
// "\\host\share" would otherwise make the server connect to that host with
// its own credentials.
TEST_F(PlatformTest, AnotherShareUnderARootMakesNoCallOfTheFileSystem) {
  class Recording final : public PlatformWrapper {
   public:
    Recording(Platform& target, std::string root) : PlatformWrapper(target), root_(root) {}
    std::vector<std::string> calls;

    OpenResult OpenForReading(std::string_view path) override {
      calls.emplace_back(path);
      return PlatformWrapper::OpenForReading(path);
    }
    OpenResult OpenBeneath(std::string_view root, std::string_view below) override {
      calls.push_back(std::string(root) + "|" + std::string(below));
      return PlatformWrapper::OpenBeneath(root, below);
    }
    std::optional<FoundEntry> FindFirst(std::string_view path) override {
      calls.emplace_back(path);
      return PlatformWrapper::FindFirst(path);
    }
    ResolvedPath ResolveExisting(std::string_view path) override {
      calls.emplace_back(path);
      return PlatformWrapper::ResolveExisting(path);
    }
    std::string EnvironmentValue(const char* name) override {
      return std::string_view(name) == "AREASEARCH_ROOT" ? root_ : std::string();
    }

   private:
    std::string root_;
  };
  Write("page.htm", "inside");
  for (const char* path : {"\\\\evilhost\\share\\secret.htm", "//evilhost/share/secret.htm",
                           "\\\\?\\UNC\\evilhost\\share\\secret.htm",
                           "\\\\.\\UNC\\evilhost\\share\\secret.htm", "Q:\\secret.htm"}) {
    SCOPED_TRACE(path);
    Recording recording(platform_, Built(""));
    AccessPolicy policy(recording);
    const ListingVerdict verdict = policy.JudgeListing(path);
    EXPECT_EQ(verdict.absence, ListingAbsence::kOutsideRoot);
    EXPECT_EQ(AbsenceLine(verdict), "listing " + std::string(path) +
                                        " refused: it names another drive or share than the "
                                        "allowed root " +
                                        verdict.root);
    EXPECT_EQ(policy.OpenForReading(path).error, 5);
    // The root, resolved once; nothing else.
    EXPECT_EQ(recording.calls, std::vector<std::string>{Built("")});
  }
  // A page on the root's own drive is still found.
  Recording recording(platform_, Built(""));
  AccessPolicy policy(recording);
  EXPECT_TRUE(policy.JudgeListing(Built("page.htm")).there());
}
#endif

#ifndef _WIN32
// A symlink met by the open beneath the root leads nowhere outside it; a
// FIFO opens without waiting and is told for what it is.
TEST_F(PlatformTest, OpenBeneathTheRootFollowsNoWayOut) {
  Write("page.htm", "inside");
  fs::create_directories(root_ / "root");
  fs::create_symlink(root_ / "page.htm", root_ / "root" / "out.htm");
  fs::create_symlink("..", root_ / "root" / "up");
  const Platform::ResolvedPath root = platform_.ResolveExisting(Built("root"));
  ASSERT_EQ(root.outcome, Platform::ResolvedPath::Outcome::kResolved);
  EXPECT_EQ(platform_.OpenBeneath(root.path, "out.htm").error, 5);
  EXPECT_EQ(platform_.OpenBeneath(root.path, "up/page.htm").error, 5);
  EXPECT_EQ(platform_.OpenBeneath(root.path, "../page.htm").error, 5);

  ASSERT_EQ(std::system(("mkfifo '" + (root_ / "fifo").string() + "'").c_str()), 0);
  Platform::OpenResult fifo = platform_.OpenForReading(Built("fifo"));
  ASSERT_EQ(fifo.error, 0);
  EXPECT_EQ(fifo.kind, Platform::FileKind::kOther);
  EXPECT_EQ(platform_.CloseFile(fifo.handle), 0);
  std::optional<Platform::FoundEntry> found = platform_.FindFirst(Built("fifo"));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->kind, Platform::FileKind::kOther);
}
#endif

#ifdef __linux__
// Where the kernel lacks openat2 (here made to answer ENOSYS by a seccomp
// filter in a child process), the open beneath the root walks the resolved
// path without following a symlink, with the same answers.
TEST_F(PlatformTest, OpenBeneathTheRootWithoutOpenat2) {
  Write("page.htm", "inside");
  fs::create_directories(root_ / "root" / "sub");
  Write("root/in.htm", "inside");
  Write("root/sub/deeper.htm", "deeper");
  fs::create_symlink(root_ / "page.htm", root_ / "root" / "out.htm");
  fs::create_symlink("..", root_ / "root" / "up");
  const Platform::ResolvedPath root = platform_.ResolveExisting(Built("root"));
  ASSERT_EQ(root.outcome, Platform::ResolvedPath::Outcome::kResolved);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
      _exit(100);
    }
    if (syscall(SYS_openat2, AT_FDCWD, ".", nullptr, 0) != -1 || errno != ENOSYS) _exit(101);
    int failed = 0;
    Platform::OpenResult opened = platform_.OpenBeneath(root.path, "in.htm");
    if (opened.error != 0 || ReadAll(opened.handle) != "inside") failed |= 1;
    if (opened.error == 0) platform_.CloseFile(opened.handle);
    opened = platform_.OpenBeneath(root.path, "sub/deeper.htm");
    if (opened.error != 0 || ReadAll(opened.handle) != "deeper") failed |= 2;
    if (opened.error == 0) platform_.CloseFile(opened.handle);
    if (platform_.OpenBeneath(root.path, "out.htm").error != 5) failed |= 4;
    if (platform_.OpenBeneath(root.path, "up/page.htm").error != 5) failed |= 8;
    if (platform_.OpenBeneath(root.path, "../page.htm").error != 5) failed |= 16;
    if (platform_.OpenBeneath(root.path, "missing.htm").error != 2) failed |= 32;
    _exit(failed);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "no seccomp filter allowed here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "bits of the failed checks";
}
#endif

TEST_F(PlatformTest, ExecutableNameHasNoDirectory) {
  char name[64];
  std::string got(name, platform_.ExecutableName(name, sizeof name));
  EXPECT_EQ(got, kWindows ? "unit_tests.exe" : "unit_tests");
  EXPECT_EQ(platform_.ExecutableName(name, 4), 4u);
  EXPECT_EQ(std::string(name, 4), "unit");
}

}  // namespace
}  // namespace areasearch
