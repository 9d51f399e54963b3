#ifndef AREASEARCH_TESTS_BOUNDARY_PLATFORM_DIFFERENCES_H_
#define AREASEARCH_TESTS_BOUNDARY_PLATFORM_DIFFERENCES_H_

#include <string_view>

namespace areasearch::testing {

// Where the Windows build answers differently from the POSIX build by design.
// This is the only place the process-boundary tests tell the two apart: every
// other expectation holds byte for byte, on stdout and on stderr, for both.
struct PlatformDifferences {
  // The executable's own file name, shown in the failure report.
  std::string_view module_name;
  // Standard input a directory: the read fails with the platform's own number
  // (POSIX EISDIR, mapped to 5; Windows ERROR_INVALID_FUNCTION, 1).
  std::string_view unreadable_input_message;
  // POSIX takes local time from the run's TZ; Windows from the system's time
  // zone setting, whatever TZ says.
  bool local_time_follows_tz;
  // A POSIX file name may hold a line feed; on Windows such a path is an
  // invalid name, so the listing is not there.
  bool names_may_hold_line_feed;
  // (No flag: a drive letter maps alike where the tests use it. POSIX drops
  // "C:"; Windows takes "C:areas" from drive C's current directory, which is
  // the working directory because the fixtures live on drive C, as the
  // temporary directory does under Wine and on a default Windows set-up.)
  // A device that refuses every write, as a full disk does; Windows has none.
  const char* full_device;
  // Windows matches file names, wildcards included, without regard to letter
  // case; POSIX compares bytes.
  bool names_ignore_case;
  // A write to a pipe whose reader is gone fails with the platform's own
  // number (POSIX EPIPE, mapped to 1032; Windows ERROR_NO_DATA, 232).
  std::string_view closed_pipe_message;
  // Under an allowed root, "\\host\share\x": on Windows another volume, told by
  // its text; on POSIX the path "//host/share/x", resolved and outside.
  std::string_view other_share_refusal;
  // What an operator's line puts before a path that the file system resolved:
  // Windows names the opened file by its final path, "\\?\C:\...".
  std::string_view resolved_path_prefix;
};

#ifdef _WIN32
inline constexpr PlatformDifferences kPlatform{
    "areasearch.exe",
    "I/O error 1",
    false,
    false,
    nullptr,
    true,
    "I/O error 232",
    "it names another drive or share than the allowed root ",
    "\\\\?\\"};
#else
inline constexpr PlatformDifferences kPlatform{
    "areasearch",
    "File access denied",
    true,
    true,
    "/dev/full",
    false,
    "I/O error 1032",
    "/evilhost/share/secret.htm lies outside the allowed root ",
    ""};
#endif

}  // namespace areasearch::testing

#endif  // AREASEARCH_TESTS_BOUNDARY_PLATFORM_DIFFERENCES_H_
