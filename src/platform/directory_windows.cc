// The Windows half of the tools' directory seam, through the ANSI file API.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/directory.h"
#include "platform/inside_root.h"

namespace areasearch {
namespace {

// The one place where a Windows error becomes words.
FileProblem Problem(DWORD error) {
  // Both not-found codes give the same phrase that the tests compare against; any unlisted code is
  // reported by its number.
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "no such file or directory";
    case ERROR_DIRECTORY:
      return "not a directory";
    case ERROR_ACCESS_DENIED:
      return "permission denied";
    case ERROR_FILENAME_EXCED_RANGE:
      return "file name too long";
    case ERROR_TOO_MANY_OPEN_FILES:
      return "too many open files";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return "out of memory";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "no space left on device";
    case ERROR_FILE_TOO_LARGE:
      return "file too large";
    case ERROR_WRITE_PROTECT:
      return "read-only file system";
    default:
      return "system error " + std::to_string(error);
  }
}

// 100-nanosecond steps from 1601-01-01 to 1970-01-01.
constexpr ULONGLONG kUnixEpoch = 116444736000000000ULL;

// FILETIME counts 100-nanosecond ticks from the 1601 epoch. Subtracting kUnixEpoch and dividing by
// 10,000,000 gives whole seconds; for example, kUnixEpoch + 25,000,000 ticks gives 2. The division
// truncates toward zero.
std::int64_t UnixSeconds(const FILETIME& time) {
  ULARGE_INTEGER ticks;
  ticks.LowPart = time.dwLowDateTime;
  ticks.HighPart = time.dwHighDateTime;
  return (static_cast<std::int64_t>(ticks.QuadPart) - static_cast<std::int64_t>(kUnixEpoch)) /
         10000000;
}

// Converts to the local zone first and then splits the time into fields. If either step fails, it
// returns a default-constructed LocalDate.
LocalDate LocalDay(const FILETIME& time) {
  FILETIME local;
  SYSTEMTIME parts;
  if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &parts)) {
    return LocalDate{};
  }
  return LocalDate{parts.wYear, parts.wMonth, parts.wDay};
}

// The one phrase for a resolved name outside the directory; the tests compare against these exact
// words.
constexpr std::string_view kLeadsOutside = "leads outside the directory";

// A deleter, so that a unique_ptr closes the handle when it goes out of scope; unique_ptr does not
// call it for a null pointer.
struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// A handle, or nothing for INVALID_HANDLE_VALUE.
Handle Owned(HANDLE handle) { return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle); }

// Opens a file or directory, links followed, to learn what it is; reads
// nothing.
Handle OpenToLook(const std::string& path) {
  // Access 0 asks only for metadata, which is all that FinalName and GetFileInformationByHandle
  // need. FILE_FLAG_BACKUP_SEMANTICS lets CreateFileA open directories too, and the wide share
  // mode avoids blocking other users of the file.
  return Owned(CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The final name of an open file or directory, links resolved, or nothing.
std::optional<std::string> FinalName(HANDLE handle) {
  // When the buffer is too small, GetFinalPathNameByHandleA returns the size needed including the
  // terminator; otherwise it returns the length without it. For example, a 300-character name
  // first returns 301, the buffer grows to 301, the second call returns 300, and the string is cut
  // to 300.
  constexpr DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  std::string name(MAX_PATH + 1, '\0');
  DWORD size =
      GetFinalPathNameByHandleA(handle, name.data(), static_cast<DWORD>(name.size()), kFlags);
  if (size >= name.size()) {
    name.resize(size);
    size = GetFinalPathNameByHandleA(handle, name.data(), size, kFlags);
  }
  if (size == 0 || size >= name.size()) return std::nullopt;
  name.resize(size);
  return name;
}

// Joins the two 32-bit halves; for example, high 1 and low 5 give 4,294,967,301.
std::uint64_t SizeOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

// Why an open handle is not read as a file; empty for a file on a disk.
FileProblem NotReadable(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
  // The file type is checked before the attributes, so pipes and character devices are refused
  // without being queried. A directory can still get here, because OpenToRead uses backup
  // semantics.
  if (GetFileType(file) != FILE_TYPE_DISK) return "not a regular file";
  if (!GetFileInformationByHandle(file, &info)) return Problem(GetLastError());
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "is a directory";
  return {};
}

// Appends to `bytes`. The size from the metadata is checked first. The read loop checks again,
// because the file can grow after the size was taken; if it passes the limit, whatever was read so
// far is cleared.
FileProblem ReadOpenFile(HANDLE file, std::uint64_t limit, std::string& bytes) {
  BY_HANDLE_FILE_INFORMATION info;
  if (FileProblem problem = NotReadable(file, info); !problem.empty()) return problem;
  const std::uint64_t size = SizeOf(info);
  if (size > limit) {
    return "holds " + std::to_string(size) + " bytes; at most " + std::to_string(limit) +
           " are read";
  }
  // Reserving the reported size avoids regrowing the string while the 64 KiB pieces are appended.
  bytes.reserve(static_cast<std::size_t>(size));
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return Problem(GetLastError());
    // A successful read of zero bytes is the end of the file.
    if (got == 0) return {};
    if (bytes.size() + got > limit) {
      bytes.clear();
      return "holds more than " + std::to_string(limit) + " bytes; at most " +
             std::to_string(limit) + " are read";
    }
    bytes.append(buffer, got);
  }
}

Handle OpenToRead(const std::string& path) {
  // Delete sharing is left out, so the file cannot be deleted or renamed away while it is being
  // read.
  return Owned(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

FileProblem WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a DWORD count, so the data goes out in pieces of at most 1 GiB (1 << 30
    // bytes). A short write is continued from the byte where it stopped.
    const DWORD piece = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), piece, &written, nullptr)) return Problem(GetLastError());
    bytes.remove_prefix(written);
  }
  return {};
}

}  // namespace

// Appends to `entries` and does not clear it first. For "C:\area" the prefix becomes "C:\area\"
// and the pattern "C:\area\*"; an empty path gives the pattern "*". Links are followed, and each
// entry describes what its link leads to, plus whether that lies inside the directory.
FileProblem ListDirectory(std::string_view path, std::vector<DirectoryEntry>& entries) {
  const std::string directory(path);
  std::string pattern = directory;
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  const std::string prefix = pattern;
  pattern += '*';
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return Problem(GetLastError());
  // The outer optional is empty until the first link is seen, so the directory is resolved at most
  // once, and only if some entry is a link. An empty inner value means the directory could not be
  // resolved, and then every link counts as leading outside.
  std::optional<std::optional<std::string>> final_directory;
  FileProblem problem;
  do {
    const std::string_view name = found.cFileName;
    // `continue` in a do-while jumps to the loop condition, so FindNextFileA still moves on past
    // "." and "..".
    if (name == "." || name == "..") continue;
    DirectoryEntry entry;
    entry.name = name;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      // A link: what it leads to, and whether that lies in the directory.
      if (!final_directory) {
        const Handle opened = OpenToLook(directory);
        final_directory = opened ? FinalName(opened.get()) : std::nullopt;
      }
      const Handle target = OpenToLook(prefix + entry.name);
      const std::optional<std::string> final_name = target ? FinalName(target.get()) : std::nullopt;
      // A link leads outside when either name cannot be resolved, or when the target is not below
      // the resolved directory by whole components.
      entry.leads_outside = !*final_directory || !final_name ||
                            !IsInsideRoot(**final_directory, *final_name, PathStyle::kWindows);
      BY_HANDLE_FILE_INFORMATION info;
      if (target && GetFileType(target.get()) == FILE_TYPE_DISK &&
          GetFileInformationByHandle(target.get(), &info)) {
        // The target's attributes, size and write time replace the link's own. The reparse bit is
        // cleared, so the kind tests below see the target.
        found.dwFileAttributes = info.dwFileAttributes & ~FILE_ATTRIBUTE_REPARSE_POINT;
        found.nFileSizeHigh = info.nFileSizeHigh;
        found.nFileSizeLow = info.nFileSizeLow;
        found.ftLastWriteTime = info.ftLastWriteTime;
      } else {
        // A target that cannot be opened, or that is not a disk file, is marked as a device, so
        // neither branch below gives it a kind or a size.
        found.dwFileAttributes = FILE_ATTRIBUTE_DEVICE;
      }
    }
    // Directories, and anything marked as a device, get no size or times.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      entry.kind = EntryKind::kDirectory;
    } else if ((found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0) {
      entry.kind = EntryKind::kRegularFile;
      entry.size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
      entry.modified = UnixSeconds(found.ftLastWriteTime);
      entry.modified_date = LocalDay(found.ftLastWriteTime);
    }
    entries.push_back(std::move(entry));
  } while (FindNextFileA(search, &found));
  // FindNextFileA's failure is read here. ERROR_NO_MORE_FILES is the normal end of the listing;
  // any other error becomes the problem, and the entries already appended stay.
  const DWORD error = GetLastError();
  if (error != ERROR_NO_MORE_FILES) problem = Problem(error);
  FindClose(search);
  return problem;
}

FileProblem ReadWholeFile(std::string_view path, std::uint64_t limit, std::string& bytes) {
  const Handle file = OpenToRead(std::string(path));
  if (!file) return Problem(GetLastError());
  return ReadOpenFile(file.get(), limit, bytes);
}

FileProblem ReadFileOfDirectory(std::string_view directory, std::string_view name,
                                std::uint64_t limit, std::string& bytes) {
  const Handle opened_directory = OpenToLook(std::string(directory));
  if (!opened_directory) return Problem(GetLastError());
  const std::optional<std::string> final_directory = FinalName(opened_directory.get());
  // The file is opened before its name is checked, so a missing file or link target reports the
  // open error rather than the link phrase.
  const Handle file = OpenToRead(std::string(directory) + "\\" + std::string(name));
  if (!file) return Problem(GetLastError());
  // The handle's own final name is the file read, whatever a link did.
  const std::optional<std::string> final_name = FinalName(file.get());
  if (!final_directory || !final_name ||
      !IsInsideRoot(*final_directory, *final_name, PathStyle::kWindows)) {
    return FileProblem(kLeadsOutside);
  }
  return ReadOpenFile(file.get(), limit, bytes);
}

FileProblem ReplaceWholeFile(std::string_view path, std::string_view bytes) {
  std::string target(path);
  const DWORD attributes = GetFileAttributesA(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  // The attributes are read once at the start, and they decide both the directory refusal and,
  // through `exists`, whether ReplaceFileA or MoveFileExA is used.
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "is a directory";
  if (exists && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // Beside the file the link leads to, which is replaced.
    const Handle linked = OpenToLook(target);
    const std::optional<std::string> final_name = linked ? FinalName(linked.get()) : std::nullopt;
    if (!final_name) return Problem(GetLastError());
    // The target is now the resolved name, so the temporary file is made beside the file the link
    // leads to, and the link itself is never replaced.
    target = *final_name;
  }
  const std::size_t slash = target.find_last_of("\\/");
  const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temporary;
  Handle file;
  for (int attempt = 0; !file && attempt < 100; ++attempt) {
    // The temporary name is hidden-style and unique per process and attempt; for "page.htm" with
    // process id 42 the first try is ".page.htm.new-42-0".
    temporary = directory + "." + base + ".new-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(attempt);
    file = Owned(CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    // CREATE_NEW fails on a leftover file of the same name, and only that error tries the next
    // number. Any other error, such as a missing parent directory, ends the call at once.
    if (!file && GetLastError() != ERROR_FILE_EXISTS) return Problem(GetLastError());
  }
  if (!file) return Problem(ERROR_FILE_EXISTS);
  FileProblem problem = WriteAll(file.get(), bytes);
  // The data is flushed to disk before the name switches, so the target ends up with either the
  // old bytes or all the new ones.
  if (problem.empty() && !FlushFileBuffers(file.get())) problem = Problem(GetLastError());
  // The handle is closed first, because it was opened with no sharing, and the rename below would
  // fail while it stays open.
  file.reset();
  if (problem.empty()) {
    // ReplaceFile keeps the old file's attributes and access rights.
    const bool replaced =
        exists ? ReplaceFileA(target.c_str(), temporary.c_str(), nullptr,
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
               : MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    if (!replaced) problem = Problem(GetLastError());
  }
  // On any failure the temporary file is deleted, which is why a successful run leaves nothing
  // beside the target.
  if (!problem.empty()) DeleteFileA(temporary.c_str());
  return problem;
}

// Windows grants access by lists, not by other users' bits: nothing to say.
std::optional<ClosedToOthers> FirstClosedToOthers(std::string_view) { return std::nullopt; }

}  // namespace areasearch
