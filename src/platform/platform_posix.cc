// The POSIX half of the platform. Paths arrive as the program built them, in
// the form Windows uses (backslashes, maybe a drive letter), and are mapped
// here; errno values are mapped onto the numbers of Windows. On Linux the
// open beneath the allowed root is confined by the kernel (openat2); where
// that call is missing, by a walk that follows no symlink. Nothing here
// reads /proc but the executable's name, which has a fallback.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__linux__) && __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#define AREASEARCH_HAVE_OPENAT2 1
#endif

#include "platform/block_io.h"
#include "platform/path_text.h"
#include "platform/platform.h"
#include "platform/platform_common.h"

namespace areasearch {
namespace {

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

std::string_view LastName(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view EnvironmentView(const char* name) {
  const char* value = getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

Platform::FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return Platform::FileKind::kRegularFile;
  if (S_ISDIR(mode)) return Platform::FileKind::kDirectory;
  return Platform::FileKind::kOther;
}

// True when the file is the one standard input reads: a request body in a
// file that a listing path names (/proc/self/fd/0 among them) is never read
// back as a page. The program never puts another file on standard input, so
// its device and inode are looked at once a run.
bool IsStandardInput(const struct stat& file) {
  struct Identity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
  };
  static const Identity input = [] {
    struct stat info;
    if (fstat(STDIN_FILENO, &info) != 0) return Identity{};
    return Identity{true, info.st_dev, info.st_ino};
  }();
  return input.known && input.device == file.st_dev && input.inode == file.st_ino;
}

// A file's stamp from one look at its attributes.
Platform::FileStamp StampFrom(const struct stat& info) {
  Platform::FileStamp stamp;
  stamp.modified_seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  stamp.modified_nanoseconds = static_cast<std::uint32_t>(info.st_mtim.tv_nsec);
  stamp.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  stamp.device = static_cast<std::uint64_t>(info.st_dev);
  stamp.inode = static_cast<std::uint64_t>(info.st_ino);
  return stamp;
}

// The year of `changed` in local time. Away from New Year the local year is
// the year in UTC, which is plain arithmetic; only within two days of it
// (more than any zone's offset) is the zone asked, which costs a start of
// the program the reading of its time zone file.
int LocalYear(time_t changed) {
  using namespace std::chrono;
  const sys_days day = floor<days>(sys_seconds{seconds{changed}});
  const year_month_day date{day};
  const int year = static_cast<int>(date.year());
  const sys_days new_year{year_month_day{date.year(), January, 1d}};
  const sys_days next_new_year{year_month_day{date.year() + years{1}, January, 1d}};
  if (day - new_year >= days{2} && next_new_year - day > days{2}) return year;
  struct tm local;
  return localtime_r(&changed, &local) != nullptr ? local.tm_year + 1900 : 0;
}

std::optional<Platform::FoundEntry> Status(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  Platform::FoundEntry entry;
  entry.kind = KindOf(info.st_mode);
  entry.standard_input = IsStandardInput(info);
  entry.local_year = LocalYear(info.st_mtime);
  return entry;
}

int OpenRetried(int directory, const char* name, int flags) {
  int fd;
  do {
    fd = openat(directory, name, flags, 0);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The flags of every open of a listing: read only, without waiting for a
// FIFO's writer, never becoming the controlling terminal.
constexpr int kListingFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

#ifdef O_PATH
constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// openat2 beneath `directory`: no "..", absolute path or symlink may lead out
// of it, and no /proc link counts. -1 with errno ENOSYS where the kernel or
// the headers lack it.
int OpenBeneathByKernel(int directory, const char* below) {
#if defined(AREASEARCH_HAVE_OPENAT2) && defined(SYS_openat2)
  struct open_how how;
  std::memset(&how, 0, sizeof how);
  how.flags = static_cast<std::uint64_t>(kListingFlags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd;
  do {
    fd = syscall(SYS_openat2, directory, below, &how, sizeof how);
  } while (fd < 0 && errno == EINTR);
  return static_cast<int>(fd);
#else
  (void)directory;
  (void)below;
  errno = ENOSYS;
  return -1;
#endif
}

// Without openat2: one component at a time from `directory`, following no
// symlink; `below` is already resolved, so a symlink met now was swapped in.
// The opened file must then still be the one its name gives (device and
// inode). -1 with errno on failure; EACCES for every sign of a swap.
int OpenBeneathByWalk(int directory, std::string_view below) {
  int current = directory;
  auto release = [&current, directory]() {
    if (current != directory) close(current);
  };
  for (;;) {
    std::size_t slash = below.find('/');
    std::string name(below.substr(0, slash));
    if (name.empty() || name == "." || name == "..") {
      release();
      errno = EACCES;
      return -1;
    }
    if (slash == std::string_view::npos) {
      int fd = OpenRetried(current, name.c_str(), kListingFlags | O_NOFOLLOW);
      int error = errno;
      struct stat opened, named;
      if (fd >= 0 && (fstat(fd, &opened) != 0 ||
                      fstatat(current, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
                      opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)) {
        close(fd);
        fd = -1;
        error = EACCES;
      }
      release();
      errno = error == ELOOP ? EACCES : error;
      return fd;
    }
    int next = OpenRetried(current, name.c_str(), kDirectoryFlags | O_NOFOLLOW);
    int error = errno;
    release();
    if (next < 0) {
      errno = error == ELOOP || error == ENOTDIR ? EACCES : error;
      return -1;
    }
    current = next;
    below.remove_prefix(slash + 1);
  }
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
  PosixPlatform() {
    // A vanished client, or a write past the file-size limit, makes the
    // write fail (EPIPE, EFBIG) instead of killing us: the run then ends
    // through the failure report.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
  }

  PathStyle path_style() const override { return PathStyle::kPosix; }

  OpenResult OpenForReading(std::string_view path) override {
    std::string mapped = FileSystemPath(path);
    int fd = OpenRetried(AT_FDCWD, mapped.c_str(), kListingFlags);
    return Opened(fd, errno);
  }

  OpenResult OpenBeneath(std::string_view root, std::string_view below) override {
    int directory = RootDirectory(root);
    if (directory < 0) return {-1, PlatformError(errno)};
    std::string name(below);
    int fd = OpenBeneathByKernel(directory, name.c_str());
    if (fd < 0 && (errno == ENOSYS || errno == EINVAL || errno == E2BIG)) {
      fd = OpenBeneathByWalk(directory, below);
    } else if (fd < 0 && (errno == EXDEV || errno == ELOOP)) {
      // The way leads out of the root: swapped after the existence test.
      errno = EACCES;
    }
    return Opened(fd, errno);
  }

  ReadResult ReadFile(Handle handle, char* buffer, std::size_t size) override {
    const int fd = static_cast<int>(handle);
    if (!read_ahead_.Serves(handle)) return ReadDescriptor(fd, buffer, size);
    return read_ahead_.Take(buffer, size, [fd](char* block, std::size_t block_size) {
      return ReadDescriptor(fd, block, block_size);
    });
  }

  std::uint64_t FileSize(Handle handle) override {
    struct stat info;
    if (fstat(static_cast<int>(handle), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  }

  int CloseFile(Handle handle) override {
    read_ahead_.Stop(handle);
    return close(static_cast<int>(handle)) == 0 || errno == EINTR ? 0 : PlatformError(errno);
  }

  ReadResult ReadStandardInput(char* buffer, std::size_t size) override {
    return ReadDescriptor(STDIN_FILENO, buffer, size);
  }

  bool StandardInputIsTerminal() override { return isatty(STDIN_FILENO) == 1; }
  bool StandardErrorIsTerminal() override { return isatty(STDERR_FILENO) == 1; }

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
    std::string_view name = LastName(mapped);
    if (!HasWildcard(name)) return Status(mapped);

    std::string directory = mapped.substr(0, mapped.size() - name.size());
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
    return Status(directory + first);
  }

  ResolvedPath ResolveExisting(std::string_view path) override {
    const std::string mapped = FileSystemPath(path);
    ResolvedPath resolved;
    if (char* real = realpath(mapped.empty() ? "." : mapped.c_str(), nullptr)) {
      resolved.outcome = ResolvedPath::Outcome::kResolved;
      resolved.path = real;
      std::free(real);
    } else if (errno == ENOENT || errno == ENOTDIR) {
      resolved.outcome = ResolvedPath::Outcome::kMissing;
    }
    return resolved;
  }

  std::optional<FileStamp> StampOf(std::string_view path) override {
    const std::string mapped = FileSystemPath(path);
    struct stat info;
    if (stat(mapped.empty() ? "." : mapped.c_str(), &info) != 0) return std::nullopt;
    return StampFrom(info);
  }

  std::int64_t UnixTimeNow() override {
    struct timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return 0;
    return static_cast<std::int64_t>(now.tv_sec);
  }

  std::string EnvironmentValue(const char* name) override {
    return std::string(EnvironmentView(name));
  }

  std::size_t ExecutableName(char* out, std::size_t capacity) override {
    char path[PATH_MAX];
    ssize_t size = readlink("/proc/self/exe", path, sizeof path);
    std::string_view name = "areasearch";
    if (size > 0) name = LastName(std::string_view(path, static_cast<std::size_t>(size)));
    return CopyName(name, out, capacity);
  }

  void ShowNote(std::string_view text) override { WriteErrorLine(text); }

  void ShowFailure(std::string_view title, std::string_view report) override {
    WriteErrorLine(FailureLine(title, report));
  }

  [[noreturn]] void ExitProcess(int code) override { _exit(code); }

  char* TakeLargeBlock(std::size_t size) override {
    // Mapped with room to spare, then cut to start on a large-page boundary,
    // which the system needs before it backs the block with large pages.
    const std::size_t unit = kLargeBlockSize;
    void* mapped =
        mmap(nullptr, size + unit, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    char* const start = static_cast<char*>(mapped);
    const std::size_t lead = (unit - reinterpret_cast<std::uintptr_t>(start) % unit) % unit;
    if (lead > 0) munmap(start, lead);
    munmap(start + lead + size, unit - lead);
#ifdef MADV_HUGEPAGE
    // Only advice: without large pages the block works all the same.
    madvise(start + lead, size, MADV_HUGEPAGE);
#endif
    return start + lead;
  }
  void GiveLargeBlock(char* block, std::size_t size) override { munmap(block, size); }

 private:
  // The result of an open of a listing: the kind of file and its stamp told
  // by one look at the open file, a directory refused, blocking reads
  // switched back on, and the standard handles' numbers kept free.
  OpenResult Opened(int fd, int error) {
    if (fd < 0) return {-1, PlatformError(error)};
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
      error = S_ISDIR(info.st_mode) ? EISDIR : errno;
      close(fd);
      return {-1, PlatformError(error)};
    }
    // Reads of a regular file never wait, with or without O_NONBLOCK: only
    // another kind of file needs it taken away.
    if (!S_ISREG(info.st_mode)) {
      int flags = fcntl(fd, F_GETFL);
      if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    // Even when the server left them closed, so that no write meant for
    // standard output lands in the listing.
    if (fd <= 2) {
      int high = fcntl(fd, F_DUPFD_CLOEXEC, 3);
      error = errno;
      close(fd);
      if (high < 0) return {-1, PlatformError(error)};
      fd = high;
    }
    read_ahead_.Start(fd);
    return {fd, 0, KindOf(info.st_mode), IsStandardInput(info), StampFrom(info)};
  }

  // A handle of the resolved root, opened once; -1 with errno on failure.
  int RootDirectory(std::string_view root) {
    if (root_fd_ >= 0 && root == root_path_) return root_fd_;
    if (root_fd_ >= 0) close(root_fd_);
    root_path_.assign(root);
    root_fd_ = OpenRetried(AT_FDCWD, root_path_.c_str(), kDirectoryFlags);
    return root_fd_;
  }

  static ReadResult ReadDescriptor(int fd, char* buffer, std::size_t size) {
    for (;;) {
      ssize_t got = read(fd, buffer, size);
      if (got >= 0) return {static_cast<std::size_t>(got), 0};
      if (errno != EINTR) return {0, PlatformError(errno)};
    }
  }

  // The text and a line feed in one write, without the heap: a failure
  // report's line is also written when memory has run out.
  static void WriteErrorLine(std::string_view text) {
    char line_feed = '\n';
    iovec parts[2] = {{const_cast<char*>(text.data()), text.size()}, {&line_feed, 1}};
    iovec* part = parts;
    int left = 2;
    while (left > 0) {
      ssize_t written = writev(STDERR_FILENO, part, left);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;
      auto done = static_cast<std::size_t>(written);
      while (left > 0 && done >= part->iov_len) {
        done -= part->iov_len;
        ++part;
        --left;
      }
      if (left > 0) {
        part->iov_base = static_cast<char*>(part->iov_base) + done;
        part->iov_len -= done;
      }
    }
  }

  // The small members first and the two blocks last, output's last: the
  // constructor then writes the page of the small members and the first
  // page of the output block, which the first write uses anyway, and
  // nothing in the read-ahead block, which a run may never use.
  std::optional<OutputKind> output_kind_;
  std::string root_path_;
  int root_fd_ = -1;
  ReadAhead read_ahead_;
  OutputGather output_;
};

}  // namespace

Platform& SystemPlatform() {
  static PosixPlatform platform;
  return platform;
}

}  // namespace areasearch
