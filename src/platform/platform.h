#ifndef AREASEARCH_PLATFORM_PLATFORM_H_
#define AREASEARCH_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace areasearch {

// Everything the program needs of the operating system. Exactly one real
// implementation is compiled in (POSIX or Windows); tests may substitute a fake.
// Error numbers are the platform's own: the POSIX half maps errno onto the
// numbers of the original platform in one place, the Windows half passes
// GetLastError through.
class Platform {
 public:
  using Handle = std::intptr_t;

  // Result of a read: the number of bytes given (0 at the end of the data),
  // or an error number when `error` is not 0.
  struct ReadResult {
    std::size_t count = 0;
    int error = 0;
  };

  struct OpenResult {
    Handle handle = -1;
    int error = 0;
  };

  // What standard output turned out to be when it was first written.
  enum class OutputKind { kFileOrPipe, kCharacterDevice, kUnknown };

  // Why a path was refused: it lies outside the allowed root.
  struct RootRefusal {
    std::string resolved_path;
    std::string root;
  };

  // The first entry of a directory search.
  struct FoundEntry {
    bool is_directory = false;
    // Year of the time of last change in local time; 0 when it could not be
    // converted.
    int local_year = 0;
    // Set when an allowed root is in force and the path, symlinks resolved,
    // does not lie inside it; the other fields then mean nothing.
    std::optional<RootRefusal> refusal;
  };

  virtual ~Platform() = default;

  // Opens an existing file for reading only, letting other processes read and
  // write it meanwhile. The path is the text the program built (backslashes,
  // maybe a drive letter), already cut at its first byte 0 and at 259 bytes.
  // With an allowed root, a file that turns out, once open, to lie outside it
  // is refused as access denied (it was swapped after the existence test).
  virtual OpenResult OpenForReading(std::string_view path) = 0;
  virtual ReadResult ReadFile(Handle handle, char* buffer, std::size_t size) = 0;
  // Gives 0 or an error number.
  virtual int CloseFile(Handle handle) = 0;

  virtual ReadResult ReadStandardInput(char* buffer, std::size_t size) = 0;
  // True when standard input is a terminal, where a person would type the
  // request. A fake platform is never one.
  virtual bool StandardInputIsTerminal() { return false; }
  virtual OutputKind StandardOutputKind() = 0;
  // Writes all of the bytes; gives 0 or an error number. What goes to a file
  // or a pipe may be held and handed to the system later with more: a
  // failure of the system then shows at a later call or at the flush.
  virtual int WriteStandardOutput(const char* bytes, std::size_t size) = 0;
  // Hands everything still held to the system; gives 0 or an error number.
  virtual int FlushStandardOutput() = 0;

  // The directory search of the existence test: the last component of the
  // path may hold "*" and "?". Gives the first match, or nothing, or a
  // refusal. With an allowed root (AREASEARCH_ROOT, else DOCUMENT_ROOT), the
  // path as it will be opened, or for a wildcard its directory and the name
  // found there, is resolved and must lie strictly inside the resolved root.
  virtual std::optional<FoundEntry> FindFirst(std::string_view path) = 0;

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
