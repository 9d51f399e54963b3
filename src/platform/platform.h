#ifndef AREASEARCH_PLATFORM_PLATFORM_H_
#define AREASEARCH_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/path_style.h"

namespace areasearch {

// Everything the program needs of the operating system, and nothing more:
// each half (POSIX, Windows) makes the system calls and maps their results,
// while the rules on top (the allowed root, which listing paths are refused,
// the end of the request) live once in AccessPolicy. Exactly one real
// implementation is compiled in; tests may substitute a fake.
//
// Error numbers are the platform's own: the POSIX half maps errno onto the
// numbers of Windows in one place, the Windows half passes GetLastError
// through.
//
// Only the drivers end the process (ExitProcess), from the top of the run; a
// fake platform of the tests throws out of it, so nothing between may
// swallow an exception or hold a resource that only a normal return
// releases.
class Platform {
 public:
  using Handle = std::intptr_t;

  // Result of a read: the number of bytes given (0 at the end of the data),
  // or an error number when `error` is not 0.
  struct ReadResult {
    std::size_t count = 0;
    int error = 0;
  };

  // What a name or an open handle stands for. Only a regular file can be a
  // listing page: a FIFO, a device or a socket could hang the request or
  // never end.
  enum class FileKind { kRegularFile, kDirectory, kOther };

  // A file's modification time and size, as one look at its attributes
  // gives them.
  struct FileStamp {
    std::int64_t modified_seconds = 0;  // since 1970-01-01T00:00:00Z
    std::uint32_t modified_nanoseconds = 0;
    std::uint64_t size = 0;
    // Which file it is: the device and the file's number on it (0 and 0 where the system
    // gives none), so that a file replaced by another of the same size and time differs.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
  };

  struct OpenResult {
    Handle handle = -1;
    int error = 0;
    // What the open handle turned out to be.
    FileKind kind = FileKind::kRegularFile;
    // True when it is the very file that standard input reads (the same
    // device and inode; on Windows volume and file index).
    bool standard_input = false;
    // The stamp of the file opened, from the same look at the open handle
    // that told its kind: the identity of the very file that will be read.
    FileStamp stamp{};
  };

  // What standard output turned out to be when it was first written.
  enum class OutputKind { kFileOrPipe, kCharacterDevice, kUnknown };

  // The first entry of a directory search, its symlink followed.
  struct FoundEntry {
    FileKind kind = FileKind::kOther;
    // Year of the time of last change in local time; 0 when it could not be
    // converted.
    int local_year = 0;
    // True when it is the very file that standard input reads, as for
    // OpenResult.
    bool standard_input = false;
  };

  // A path with every symlink (on Windows every reparse point) resolved.
  struct ResolvedPath {
    enum class Outcome {
      kResolved,      // `path` is the absolute resolved path
      kMissing,       // the path, or a directory on its way, does not exist
      kUnresolvable,  // too long, a loop, a component that cannot be searched
    };
    Outcome outcome = Outcome::kUnresolvable;
    std::string path;
  };

  virtual ~Platform() = default;

  // How this platform's resolved paths are written.
  virtual PathStyle path_style() const = 0;

  // Opens an existing file for reading only, letting other processes read and
  // write it meanwhile, without waiting for a writer (a FIFO) or a device.
  // The path is the text the program built (backslashes, maybe a drive
  // letter), already cut at its first byte 0 and at 259 bytes. A directory
  // is refused as access denied.
  virtual OpenResult OpenForReading(std::string_view path) = 0;
  // The same for `below`, the rest of a resolved path under the resolved
  // directory `root` (its components separated as path_style() writes them),
  // such that the file opened lies inside `root` even when a symlink on the
  // way is swapped meanwhile; a file that would lie outside is refused as
  // access denied. No check made before the open can give this promise.
  virtual OpenResult OpenBeneath(std::string_view root, std::string_view below) = 0;
  virtual ReadResult ReadFile(Handle handle, char* buffer, std::size_t size) = 0;
  // The size in bytes of an open file, as the system gives it now; 0 when it
  // cannot tell (a pipe, a device). Only a hint for how much room the bytes
  // may need: the file may change while it is read.
  virtual std::uint64_t FileSize(Handle) { return 0; }
  // Gives 0 or an error number.
  virtual int CloseFile(Handle handle) = 0;

  // Room for `size` bytes, a multiple of kLargeBlockSize, that the system may
  // back with large pages, so that a large answer costs few page faults; or
  // nullptr when the platform has none, and the heap serves instead. Given
  // back through GiveLargeBlock with the same size.
  static constexpr std::size_t kLargeBlockSize = std::size_t{2} << 20;
  virtual char* TakeLargeBlock(std::size_t) { return nullptr; }
  virtual void GiveLargeBlock(char*, std::size_t) {}

  virtual ReadResult ReadStandardInput(char* buffer, std::size_t size) = 0;
  // True when standard input is a terminal, where a person would type the
  // request. A fake platform is never one.
  virtual bool StandardInputIsTerminal() { return false; }
  // Whether standard error is a terminal (a tool then shows its progress there).
  virtual bool StandardErrorIsTerminal() { return false; }
  virtual OutputKind StandardOutputKind() = 0;
  // Writes all of the bytes; gives 0 or an error number. What goes to a file
  // or a pipe may be held and handed to the system later with more: a
  // failure of the system then shows at a later call or at the flush.
  virtual int WriteStandardOutput(const char* bytes, std::size_t size) = 0;
  // Hands everything still held to the system; gives 0 or an error number.
  virtual int FlushStandardOutput() = 0;

  // The directory search of the existence test, on the path as built: the
  // last component may hold "*" and "?". Gives the first match (in byte
  // order of the names on POSIX, in the system's order on Windows), or
  // nothing.
  virtual std::optional<FoundEntry> FindFirst(std::string_view path) = 0;

  // Resolves the path as built (a relative one from the working directory)
  // when all of it exists.
  virtual ResolvedPath ResolveExisting(std::string_view path) = 0;

  // The stamp of the file at the path as built, without opening it; nothing
  // when there is no such file or its attributes cannot be read.
  virtual std::optional<FileStamp> StampOf(std::string_view path) = 0;

  // The time now, in seconds since 1970-01-01T00:00:00Z.
  virtual std::int64_t UnixTimeNow() = 0;

  // The value of an environment variable; empty when it is unset.
  virtual std::string EnvironmentValue(const char* name) = 0;

  // The file name of the running executable, without its directory, written
  // into `out` (at most `capacity` bytes); gives the number of bytes. Writes
  // nothing to the heap, so that it also works when memory has run out.
  virtual std::size_t ExecutableName(char* out, std::size_t capacity) = 0;

  // One line of text for the operator: where a message box would show it.
  virtual void ShowNote(std::string_view text) = 0;
  // The failure report while the console switch is still off.
  virtual void ShowFailure(std::string_view title, std::string_view report) = 0;

  // Ends the process with the exit code; never returns.
  [[noreturn]] virtual void ExitProcess(int code) = 0;
};

// The platform of the machine the program was built for. It lives as long as
// the process.
Platform& SystemPlatform();

}  // namespace areasearch

#endif  // AREASEARCH_PLATFORM_PLATFORM_H_
