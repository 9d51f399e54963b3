#ifndef AREASEARCH_PLATFORM_DIRECTORY_H_
#define AREASEARCH_PLATFORM_DIRECTORY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace areasearch {

// What the operators' tools need of the file system beyond the program's own
// seam: the entries of one directory and the whole of one small file. Paths
// are the operator's, handed to the system as they are (no mapping of
// backslashes or drive letters, no length limit, no allowed root). One
// implementation is compiled in, beside the program's platform.

// A calendar day in local time.
struct LocalDate {
  int year = 0;  // 0 when the time could not be converted
  int month = 0;
  int day = 0;
};

struct DirectoryEntry {
  std::string name;
  // A regular file, or a symlink to one.
  bool is_regular_file = false;
  std::uint64_t size = 0;
  // The time of last change, in seconds since 1970-01-01 00:00:00 UTC, and
  // its day in local time.
  std::int64_t modified = 0;
  LocalDate modified_date;
};

// Why a directory or a file could not be read, in words that do not depend
// on the locale; empty on success.
using FileProblem = std::string;

// The entries of the directory at `path`, without "." and "..", in the order
// the system gives them.
FileProblem ListDirectory(std::string_view path, std::vector<DirectoryEntry>& entries);

// The bytes of the regular file at `path`.
FileProblem ReadWholeFile(std::string_view path, std::string& bytes);

// What other users (the account a web server runs as, most often) cannot
// reach on the way to a file.
struct ClosedToOthers {
  std::string path;  // the file, or one of the directories on its way
  bool is_directory = false;
  unsigned mode = 0;  // its permission bits
};

// The first directory of `path`, as written, that other users cannot search,
// else the file itself when they cannot read it; nothing when both are open
// to them, or when the system has no such permissions (Windows).
std::optional<ClosedToOthers> FirstClosedToOthers(std::string_view path);

}  // namespace areasearch

#endif  // AREASEARCH_PLATFORM_DIRECTORY_H_
