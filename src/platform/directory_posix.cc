// The POSIX half of the tools' directory seam.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/directory.h"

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

}  // namespace

FileProblem ListDirectory(std::string_view path, std::vector<DirectoryEntry>& entries) {
  const std::string name(path);
  OpenDirectory dir(opendir(name.c_str()));
  if (dir.get() == nullptr) return Problem(errno);
  const int dir_fd = dirfd(dir.get());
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
    // A dangling symlink, or one that cannot be followed, is no regular file.
    if (fstatat(dir_fd, found->d_name, &status, 0) == 0 && S_ISREG(status.st_mode)) {
      entry.is_regular_file = true;
      entry.size = static_cast<std::uint64_t>(status.st_size);
      entry.modified = static_cast<std::int64_t>(status.st_mtime);
      entry.modified_date = LocalDay(status.st_mtime);
    }
    entries.push_back(std::move(entry));
  }
}

FileProblem ReadWholeFile(std::string_view path, std::string& bytes) {
  const std::string name(path);
  int fd;
  do {
    fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Problem(errno);
  struct stat status;
  FileProblem problem;
  if (fstat(fd, &status) != 0) {
    problem = Problem(errno);
  } else if (S_ISDIR(status.st_mode)) {
    problem = Problem(EISDIR);
  } else if (!S_ISREG(status.st_mode)) {
    problem = "not a regular file";
  } else {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    char buffer[65536];
    for (;;) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        problem = Problem(errno);
        break;
      }
      if (got == 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
  }
  close(fd);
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
