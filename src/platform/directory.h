#ifndef AREASEARCH_PLATFORM_DIRECTORY_H_
#define AREASEARCH_PLATFORM_DIRECTORY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace areasearch {

// What the operators' tools need of the file system beyond the program's own
// seam: the entries of one directory, the whole of one small file, and a
// file replaced in one step. Paths are the operator's, handed to the system
// as they are (no mapping of backslashes or drive letters, no length limit,
// no allowed root). One implementation is compiled in, beside the program's
// platform.

// A calendar day in local time.
struct LocalDate {
  int year = 0;  // 0 when the time could not be converted
  int month = 0;
  int day = 0;
};

// What a directory entry is, its symlink followed. kOther is a FIFO, a
// device, a socket, or a symlink that leads to nothing.
enum class EntryKind { kRegularFile, kDirectory, kOther };

struct DirectoryEntry {
  std::string name;
  EntryKind kind = EntryKind::kOther;
  // A symlink (on Windows a reparse point) whose target, resolved, does not
  // lie inside the directory, or that cannot be resolved.
  bool leads_outside = false;
  // For a regular file: its size in bytes, the time of its last change in
  // seconds since 1970-01-01 00:00:00 UTC, and that time's day in local time.
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  LocalDate modified_date;
};

// A regular file that lies in the directory itself, not one that a symlink
// brings in from elsewhere.
inline bool IsFileOfDirectory(const DirectoryEntry& entry) {
  return entry.kind == EntryKind::kRegularFile && !entry.leads_outside;
}

// Why a directory or a file could not be read or written, in words that do
// not depend on the locale; empty on success.
using FileProblem = std::string;

// The entries of the directory at `path`, without "." and "..", in the order
// the system gives them.
FileProblem ListDirectory(std::string_view path, std::vector<DirectoryEntry>& entries);

// The bytes of the regular file at `path`, when it holds at most `limit`
// bytes; a larger file is not read ("it holds N bytes; at most LIMIT are
// read"). A FIFO or a device is never opened for reading.
FileProblem ReadWholeFile(std::string_view path, std::uint64_t limit, std::string& bytes);

// The same for the entry `name` of the directory `directory`, which must
// lead, symlinks resolved, to a file inside that directory ("it leads
// outside the directory"): checked before the open and again on the file
// opened, so that a symlink swapped meanwhile gives no other file.
FileProblem ReadFileOfDirectory(std::string_view directory, std::string_view name,
                                std::uint64_t limit, std::string& bytes);

// Writes `bytes` to a new file beside `path` and then puts it in the place
// of `path` in one step, so that a reader sees the old file or the whole new
// one, never a part. An existing file keeps its permissions; a new one gets
// those that a shell's ">" would give. A symlink at `path` stays, and the
// file it leads to is replaced. On failure the old file is as it was and
// the new one is removed.
FileProblem ReplaceWholeFile(std::string_view path, std::string_view bytes);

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
