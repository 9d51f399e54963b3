// The POSIX half of the tools' directory seam.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/directory.h"
#include "platform/inside_root.h"

namespace areasearch {
namespace {

// The one place where errno becomes words; strerror would follow the locale.
FileProblem Problem(int error) {
  switch (error) {
    case ENOENT:
      return "no such file or directory";
    case ENOTDIR:
      return "not a directory";
    case EISDIR:
      return "is a directory";
    case EACCES:
    case EPERM:
      return "permission denied";
    case ENAMETOOLONG:
      return "file name too long";
    case ELOOP:
      return "too many levels of symbolic links";
    case EMFILE:
    case ENFILE:
      return "too many open files";
    case ENOMEM:
      return "out of memory";
    case EFBIG:
      return "file too large";
    case ENOSPC:
      return "no space left on device";
#ifdef EDQUOT
    case EDQUOT:
      return "disk quota exceeded";
#endif
    case EROFS:
      return "read-only file system";
    case EIO:
      return "input/output error";
    default:
      return "system error " + std::to_string(error);
  }
}

LocalDate LocalDay(time_t seconds) {
  struct tm parts;
  if (localtime_r(&seconds, &parts) == nullptr) return LocalDate{};
  return LocalDate{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

class OpenDirectory final {
 public:
  explicit OpenDirectory(DIR* dir) : dir_(dir) {}
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;
  ~OpenDirectory() {
    if (dir_ != nullptr) closedir(dir_);
  }
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

constexpr std::string_view kLeadsOutside = "leads outside the directory";

// The path with every symlink resolved, or nothing (errno tells why).
std::optional<std::string> RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string resolved(real);
  std::free(real);
  return resolved;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Why a file of this status is not read; empty for a regular file.
FileProblem NotReadable(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return Problem(EISDIR);
  if (!S_ISREG(status.st_mode)) return "not a regular file";
  return {};
}

FileProblem TooLarge(std::uint64_t size, std::uint64_t limit) {
  return "holds " + std::to_string(size) + " bytes; at most " + std::to_string(limit) + " are read";
}

class OpenFile final {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

int OpenRetried(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens the regular file at `path` for reading, after a look at what it is,
// so that a FIFO or a device is never opened; `opened` is the status of the
// file opened.
FileProblem OpenRegularFile(const std::string& path, std::optional<OpenFile>& file,
                            struct stat& opened) {
  struct stat named;
  if (stat(path.c_str(), &named) != 0) return Problem(errno);
  if (FileProblem problem = NotReadable(named); !problem.empty()) return problem;
  const int fd = OpenRetried(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Problem(errno);
  file.emplace(fd);
  if (fstat(fd, &opened) != 0) return Problem(errno);
  // Swapped for something else since the look.
  if (FileProblem problem = NotReadable(opened); !problem.empty()) return problem;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return {};
}

// The bytes of an open regular file, at most `limit` of them.
FileProblem ReadOpenFile(int fd, const struct stat& status, std::uint64_t limit,
                         std::string& bytes) {
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (size > limit) return TooLarge(size, limit);
  bytes.reserve(static_cast<std::size_t>(size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Problem(errno);
    if (got == 0) return {};
    // The file grew while it was read.
    if (bytes.size() + static_cast<std::size_t>(got) > limit) {
      bytes.clear();
      return "holds more than " + std::to_string(limit) + " bytes; at most " +
             std::to_string(limit) + " are read";
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

// Whether the entry `name` of the directory, a symlink, leads to something
// inside it; `real_directory` is resolved on first use.
bool LeadsInside(const std::string& directory, const std::string& name,
                 std::optional<std::optional<std::string>>& real_directory) {
  if (!real_directory) real_directory = RealPath(directory);
  if (!*real_directory) return false;
  const std::optional<std::string> real = RealPath(directory + "/" + name);
  return real && IsInsideRoot(**real_directory, *real, PathStyle::kPosix);
}

// Where the page and its new version go: beside the file a symlink at
// `path` leads to, else beside `path`.
std::string ReplacedPath(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    if (std::optional<std::string> real = RealPath(path)) return *real;
  }
  return path;
}

FileProblem WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return Problem(errno);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

FileProblem ListDirectory(std::string_view path, std::vector<DirectoryEntry>& entries) {
  const std::string name(path);
  OpenDirectory dir(opendir(name.c_str()));
  if (dir.get() == nullptr) return Problem(errno);
  const int dir_fd = dirfd(dir.get());
  std::optional<std::optional<std::string>> real_directory;
  for (;;) {
    errno = 0;
    struct dirent* found = readdir(dir.get());
    if (found == nullptr) {
      if (errno != 0) return Problem(errno);
      return {};
    }
    const std::string_view entry_name = found->d_name;
    if (entry_name == "." || entry_name == "..") continue;
    DirectoryEntry entry;
    entry.name = entry_name;
    struct stat status;
    bool is_link = found->d_type == DT_LNK;
    if (found->d_type == DT_UNKNOWN) {
      is_link = fstatat(dir_fd, found->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(status.st_mode);
    }
    // A dangling symlink, or one that cannot be followed, is kOther.
    if (fstatat(dir_fd, found->d_name, &status, 0) == 0) {
      if (S_ISREG(status.st_mode)) {
        entry.kind = EntryKind::kRegularFile;
        entry.size = static_cast<std::uint64_t>(status.st_size);
        entry.modified = static_cast<std::int64_t>(status.st_mtime);
        entry.modified_date = LocalDay(status.st_mtime);
      } else if (S_ISDIR(status.st_mode)) {
        entry.kind = EntryKind::kDirectory;
      }
    }
    if (is_link) entry.leads_outside = !LeadsInside(name, entry.name, real_directory);
    entries.push_back(std::move(entry));
  }
}

FileProblem ReadWholeFile(std::string_view path, std::uint64_t limit, std::string& bytes) {
  std::optional<OpenFile> file;
  struct stat status;
  if (FileProblem problem = OpenRegularFile(std::string(path), file, status); !problem.empty()) {
    return problem;
  }
  return ReadOpenFile(file->get(), status, limit, bytes);
}

FileProblem ReadFileOfDirectory(std::string_view directory, std::string_view name,
                                std::uint64_t limit, std::string& bytes) {
  const std::string path = std::string(directory) + "/" + std::string(name);
  const std::optional<std::string> real_directory = RealPath(std::string(directory));
  if (!real_directory) return Problem(errno);
  const std::optional<std::string> before = RealPath(path);
  if (!before) return Problem(errno);
  if (!IsInsideRoot(*real_directory, *before, PathStyle::kPosix)) return FileProblem(kLeadsOutside);
  std::optional<OpenFile> file;
  struct stat status;
  if (FileProblem problem = OpenRegularFile(*before, file, status); !problem.empty()) {
    return problem;
  }
  // The file opened must be one that the directory still leads to: a
  // symlink swapped between the look and the open gives no other file.
  const std::optional<std::string> after = RealPath(path);
  struct stat named;
  if (!after || !IsInsideRoot(*real_directory, *after, PathStyle::kPosix) ||
      stat(after->c_str(), &named) != 0 || !SameFile(named, status)) {
    return FileProblem(kLeadsOutside);
  }
  return ReadOpenFile(file->get(), status, limit, bytes);
}

FileProblem ReplaceWholeFile(std::string_view path, std::string_view bytes) {
  const std::string target = ReplacedPath(std::string(path));
  struct stat old;
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists) {
    if (FileProblem problem = NotReadable(old); !problem.empty()) return problem;
  } else if (errno != ENOENT) {
    return Problem(errno);
  }
  const std::size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // A limit on file sizes makes the write fail, rather than end the run
  // with the new file half written.
  signal(SIGXFSZ, SIG_IGN);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary =
        directory + "." + base + ".new-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    // 0666 less the umask, as a shell's ">" creates a file.
    fd = OpenRetried(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return Problem(errno);
  }
  if (fd < 0) return Problem(EEXIST);
  FileProblem problem;
  if (exists) {
    // The owner and group stay as far as this account may keep them (root
    // may, others keep a group they belong to); the mode always.
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
      const int group_kept = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
      static_cast<void>(group_kept);
    }
    if (fchmod(fd, old.st_mode & 07777) != 0) problem = Problem(errno);
  }
  if (problem.empty()) problem = WriteAll(fd, bytes);
  if (problem.empty() && fsync(fd) != 0) problem = Problem(errno);
  if (close(fd) != 0 && problem.empty() && errno != EINTR) problem = Problem(errno);
  if (problem.empty() && rename(temporary.c_str(), target.c_str()) != 0) problem = Problem(errno);
  if (!problem.empty()) unlink(temporary.c_str());
  return problem;
}

std::optional<ClosedToOthers> FirstClosedToOthers(std::string_view path) {
  const std::string whole(path);
  struct stat info;
  for (std::size_t slash = whole.find('/', 1); slash != std::string::npos;
       slash = whole.find('/', slash + 1)) {
    const std::string directory = whole.substr(0, slash);
    if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
    if ((info.st_mode & S_IXOTH) == 0) {
      return ClosedToOthers{directory, true, static_cast<unsigned>(info.st_mode & 07777)};
    }
  }
  if (stat(whole.c_str(), &info) == 0 && (info.st_mode & S_IROTH) == 0) {
    return ClosedToOthers{whole, false, static_cast<unsigned>(info.st_mode & 07777)};
  }
  return std::nullopt;
}

}  // namespace areasearch
