// The POSIX half of the platform. Paths arrive as the program built them, in
// the original platform's form (backslashes, maybe a drive letter), and are
// mapped here; errno values are mapped onto the original platform's numbers.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/block_io.h"
#include "platform/inside_root.h"
#include "platform/platform.h"
#include "platform/platform_common.h"
#include "platform/request_limit.h"

namespace areasearch {
namespace {

constexpr int kInvalidName = 123;

// The one place where errno becomes a number of the failure report.
int PlatformError(int error) {
  switch (error) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
      return 5;
    case ENOSPC:
      return 101;
    default:
      return 1000 + error;
  }
}

// Backslashes become slashes and a leading drive ("C:") is dropped.
std::string FileSystemPath(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    path.remove_prefix(2);
  }
  std::string mapped(path);
  for (char& c : mapped) {
    if (c == '\\') c = '/';
  }
  return mapped;
}

std::string_view LastComponent(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// "*" matches any run of bytes, "?" exactly one; every other byte itself.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string_view EnvironmentView(const char* name) {
  const char* value = getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

// Appends one component to an absolute path without a trailing slash.
void AppendComponent(std::string& path, std::string_view component) {
  if (path != "/") path += '/';
  path.append(component);
}

// The absolute path with every symlink resolved as far as the path exists;
// the components behind the first one that does not exist are joined as
// written, "." dropped and ".." taking one component away. The result has no
// empty, "." or ".." component and no trailing slash. Nothing when the
// working directory cannot be named.
std::optional<std::string> Resolve(std::string_view path) {
  std::string whole(path);
  if (char* real = realpath(whole.c_str(), nullptr)) {
    whole = real;
    std::free(real);
    return whole;
  }
  std::string resolved = "/";
  if (path.empty() || path.front() != '/') {
    char* cwd = getcwd(nullptr, 0);
    if (cwd == nullptr) return std::nullopt;
    resolved = cwd;
    std::free(cwd);
  }
  bool exists = true;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view component = path.substr(0, slash);
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    if (component.empty() || component == ".") continue;
    if (exists) {
      std::string candidate = resolved;
      AppendComponent(candidate, component);
      if (char* real = realpath(candidate.c_str(), nullptr)) {
        resolved = real;
        std::free(real);
        continue;
      }
      exists = false;
    }
    if (component == "..") {
      std::size_t last = resolved.rfind('/');
      resolved.resize(last == 0 ? 1 : last);
    } else {
      AppendComponent(resolved, component);
    }
  }
  return resolved;
}

std::optional<Platform::FoundEntry> Describe(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  Platform::FoundEntry entry;
  entry.is_directory = S_ISDIR(info.st_mode);
  time_t changed = info.st_mtime;
  struct tm local;
  if (localtime_r(&changed, &local) != nullptr) entry.local_year = local.tm_year + 1900;
  return entry;
}

// Writes all of the bytes to standard output; gives 0 or an error number.
int WriteAllToStandardOutput(const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t written = write(STDOUT_FILENO, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return PlatformError(errno);
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

class PosixPlatform final : public Platform {
 public:
  PosixPlatform() : request_limit_(EnvironmentView("CONTENT_LENGTH")) {
    // A vanished client makes writes fail with EPIPE instead of killing us.
    signal(SIGPIPE, SIG_IGN);
  }

  OpenResult OpenForReading(std::string_view path) override {
    std::string mapped = FileSystemPath(path);
    if (HasWildcard(LastComponent(mapped))) return {-1, kInvalidName};
    OpenResult opened = OpenMapped(mapped);
    if (opened.error != 0) return opened;
    int fd = static_cast<int>(opened.handle);
    if (!OpenedInsideRoot(fd, mapped)) {
      close(fd);
      return {-1, PlatformError(EACCES)};
    }
    read_ahead_.Start(opened.handle);
    return opened;
  }

  ReadResult ReadFile(Handle handle, char* buffer, std::size_t size) override {
    const int fd = static_cast<int>(handle);
    if (!read_ahead_.Serves(handle)) return ReadDescriptor(fd, buffer, size);
    return read_ahead_.Take(buffer, size, [fd](char* block, std::size_t block_size) {
      return ReadDescriptor(fd, block, block_size);
    });
  }

  int CloseFile(Handle handle) override {
    read_ahead_.Stop(handle);
    return close(static_cast<int>(handle)) == 0 || errno == EINTR ? 0 : PlatformError(errno);
  }

  ReadResult ReadStandardInput(char* buffer, std::size_t size) override {
    size = request_limit_.Allow(size);
    if (size == 0) return {0, 0};
    ReadResult read = ReadDescriptor(STDIN_FILENO, buffer, size);
    request_limit_.Took(read.count);
    return read;
  }

  bool StandardInputIsTerminal() override { return isatty(STDIN_FILENO) == 1; }

  OutputKind StandardOutputKind() override {
    if (!output_kind_) {
      struct stat info;
      if (fstat(STDOUT_FILENO, &info) != 0) {
        output_kind_ = OutputKind::kUnknown;
      } else {
        output_kind_ =
            S_ISCHR(info.st_mode) ? OutputKind::kCharacterDevice : OutputKind::kFileOrPipe;
      }
    }
    return *output_kind_;
  }

  int WriteStandardOutput(const char* bytes, std::size_t size) override {
    return output_.Put(bytes, size, StandardOutputKind(), WriteAllToStandardOutput);
  }

  int FlushStandardOutput() override { return output_.Flush(WriteAllToStandardOutput); }

  std::optional<FoundEntry> FindFirst(std::string_view path) override {
    std::string mapped = FileSystemPath(path);
    std::string_view name = LastComponent(mapped);
    if (!HasWildcard(name)) {
      if (std::optional<FoundEntry> refused = CheckRoot(mapped)) return refused;
      return Describe(mapped);
    }

    std::string directory = mapped.substr(0, mapped.size() - name.size());
    if (AllowedRoot()) {
      // Search the directory that was checked, not whatever its name later
      // points to; the name of the match is checked again below.
      std::string pattern_path = Resolve(directory).value_or(directory);
      AppendComponent(pattern_path, name);
      if (std::optional<FoundEntry> refused = CheckRoot(pattern_path)) return refused;
      directory = pattern_path.substr(0, pattern_path.size() - name.size());
    }
    DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
    if (listing == nullptr) return std::nullopt;
    // The first match in byte order of the names decides.
    std::string first;
    bool found = false;
    while (struct dirent* item = readdir(listing)) {
      std::string_view candidate(item->d_name);
      if (WildcardMatch(name, candidate) && (!found || candidate < first)) {
        first.assign(candidate);
        found = true;
      }
    }
    closedir(listing);
    if (!found) return std::nullopt;
    if (std::optional<FoundEntry> refused = CheckRoot(directory + first)) return refused;
    return Describe(directory + first);
  }

  std::string EnvironmentValue(const char* name) override {
    return std::string(EnvironmentView(name));
  }

  std::size_t ExecutableName(char* out, std::size_t capacity) override {
    char path[PATH_MAX];
    ssize_t size = readlink("/proc/self/exe", path, sizeof path);
    std::string_view name = "areasearch";
    if (size > 0) name = LastComponent(std::string_view(path, static_cast<std::size_t>(size)));
    return CopyName(name, out, capacity);
  }

  void ShowNote(std::string_view text) override { WriteErrorLine(text); }

  void ShowFailure(std::string_view title, std::string_view report) override {
    WriteErrorLine(FailureLine(title, report));
  }

  [[noreturn]] void ExitProcess(int code) override { _exit(code); }

 private:
  static OpenResult OpenMapped(const std::string& mapped) {
    // Non-blocking, so that a FIFO without a writer reads as empty instead of
    // hanging the request.
    int fd;
    do {
      fd = open(mapped.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return {-1, PlatformError(errno)};
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
      int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
      close(fd);
      return {-1, PlatformError(error)};
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Keep the standard handles' numbers free even when the server left them
    // closed, so that no write meant for standard output lands in the listing.
    if (fd <= 2) {
      int high = fcntl(fd, F_DUPFD_CLOEXEC, 3);
      int error = errno;
      close(fd);
      if (high < 0) return {-1, PlatformError(error)};
      fd = high;
    }
    return {fd, 0};
  }

  // The allowed root, resolved once: nothing when no root is in force.
  const std::optional<std::string>& AllowedRoot() {
    if (!root_read_) {
      root_read_ = true;
      std::string_view root = EnvironmentView("AREASEARCH_ROOT");
      if (root.empty()) root = EnvironmentView("DOCUMENT_ROOT");
      // A root whose place cannot be named holds nothing.
      if (!root.empty()) root_ = Resolve(root).value_or(std::string());
    }
    return root_;
  }

  // Nothing when the path may be used; otherwise the refusal that says why.
  std::optional<FoundEntry> CheckRoot(std::string_view path) {
    const std::optional<std::string>& root = AllowedRoot();
    if (!root) return std::nullopt;
    std::optional<std::string> resolved = Resolve(path);
    if (resolved && !root->empty() && IsInsideRoot(*root, *resolved, PathStyle::kPosix)) {
      return std::nullopt;
    }
    FoundEntry refused;
    refused.refusal = RootRefusal{resolved.value_or(std::string(path)), *root};
    return refused;
  }

  // The file behind an open descriptor, as the kernel names it, must lie
  // inside the root; a symlink swapped in after the existence test is caught
  // here.
  bool OpenedInsideRoot(int fd, const std::string& mapped) {
    if (!AllowedRoot()) return true;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    ssize_t size = readlink(link, target, sizeof target);
    std::string opened = size > 0 && static_cast<std::size_t>(size) < sizeof target
                             ? std::string(target, static_cast<std::size_t>(size))
                             : mapped;
    return !CheckRoot(opened);
  }

  static ReadResult ReadDescriptor(int fd, char* buffer, std::size_t size) {
    for (;;) {
      ssize_t got = read(fd, buffer, size);
      if (got >= 0) return {static_cast<std::size_t>(got), 0};
      if (errno != EINTR) return {0, PlatformError(errno)};
    }
  }

  static void WriteErrorLine(std::string_view text) {
    std::string line(text);
    line += '\n';
    std::string_view rest = line;
    while (!rest.empty()) {
      ssize_t written = write(STDERR_FILENO, rest.data(), rest.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  ReadAhead read_ahead_;
  OutputGather output_;
  std::optional<OutputKind> output_kind_;
  RequestLimit request_limit_;
  bool root_read_ = false;
  // Empty when a root was given but could not be resolved: nothing is inside.
  std::optional<std::string> root_;
};

}  // namespace

Platform& SystemPlatform() {
  static PosixPlatform platform;
  return platform;
}

}  // namespace areasearch
