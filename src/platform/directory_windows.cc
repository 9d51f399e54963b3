// The Windows half of the tools' directory seam, through the ANSI file API.
#include <windows.h>

#include <string>

#include "platform/directory.h"

namespace areasearch {
namespace {

// The one place where a Windows error becomes words.
FileProblem Problem(DWORD error) {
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
    default:
      return "system error " + std::to_string(error);
  }
}

// 100-nanosecond steps from 1601-01-01 to 1970-01-01.
constexpr ULONGLONG kUnixEpoch = 116444736000000000ULL;

std::int64_t UnixSeconds(const FILETIME& time) {
  ULARGE_INTEGER ticks;
  ticks.LowPart = time.dwLowDateTime;
  ticks.HighPart = time.dwHighDateTime;
  return (static_cast<std::int64_t>(ticks.QuadPart) - static_cast<std::int64_t>(kUnixEpoch)) /
         10000000;
}

LocalDate LocalDay(const FILETIME& time) {
  FILETIME local;
  SYSTEMTIME parts;
  if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &parts)) {
    return LocalDate{};
  }
  return LocalDate{parts.wYear, parts.wMonth, parts.wDay};
}

}  // namespace

FileProblem ListDirectory(std::string_view path, std::vector<DirectoryEntry>& entries) {
  std::string pattern(path);
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return Problem(GetLastError());
  FileProblem problem;
  do {
    const std::string_view name = found.cFileName;
    if (name == "." || name == "..") continue;
    DirectoryEntry entry;
    entry.name = name;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0) {
      entry.is_regular_file = true;
      entry.size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
      entry.modified = UnixSeconds(found.ftLastWriteTime);
      entry.modified_date = LocalDay(found.ftLastWriteTime);
    }
    entries.push_back(std::move(entry));
  } while (FindNextFileA(search, &found));
  const DWORD error = GetLastError();
  if (error != ERROR_NO_MORE_FILES) problem = Problem(error);
  FindClose(search);
  return problem;
}

FileProblem ReadWholeFile(std::string_view path, std::string& bytes) {
  const std::string name(path);
  HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Problem(GetLastError());
  FileProblem problem;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) {
    problem = Problem(GetLastError());
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    problem = "is a directory";
  } else if (GetFileType(file) != FILE_TYPE_DISK) {
    problem = "not a regular file";
  } else {
    char buffer[65536];
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
        problem = Problem(GetLastError());
        break;
      }
      if (got == 0) break;
      bytes.append(buffer, got);
    }
  }
  CloseHandle(file);
  return problem;
}

// Windows grants access by lists, not by other users' bits: nothing to say.
std::optional<ClosedToOthers> FirstClosedToOthers(std::string_view) { return std::nullopt; }

}  // namespace areasearch
