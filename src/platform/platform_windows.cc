// The Windows half of the platform. Paths are used as the program built them,
// through the ANSI file API; error numbers are GetLastError's own. Standard
// handles are read and written with ReadFile and WriteFile, so no C runtime
// text mode ever touches the bytes.
#include <windows.h>

#include <string>

#include "platform/device_names.h"
#include "platform/platform.h"
#include "platform/platform_common.h"
#include "platform/request_limit.h"

namespace areasearch {
namespace {

// The largest piece handed to one ReadFile or WriteFile call.
constexpr std::size_t kMaxTransfer = 1u << 30;

std::string_view LastComponent(std::string_view path) {
  std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

HANDLE ToHandle(Platform::Handle handle) { return reinterpret_cast<HANDLE>(handle); }

std::string EnvironmentValue(const char* name) {
  char small[64];
  DWORD size = GetEnvironmentVariableA(name, small, static_cast<DWORD>(sizeof small));
  if (size < sizeof small) return std::string(small, size);
  std::string value(size, '\0');
  size = GetEnvironmentVariableA(name, value.data(), size);
  value.resize(size < value.size() ? size : 0);
  return value;
}

// A read from a file or pipe: the end of a pipe is the end of the data.
Platform::ReadResult ReadHandle(HANDLE handle, char* buffer, std::size_t size) {
  DWORD got = 0;
  DWORD wanted = static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
  if (::ReadFile(handle, buffer, wanted, &got, nullptr)) return {got, 0};
  DWORD error = GetLastError();
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, 0};
  return {0, static_cast<int>(error)};
}

// Writes every byte; gives 0 or the error number.
int WriteHandle(HANDLE handle, const char* bytes, std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    DWORD piece = static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
    if (!::WriteFile(handle, bytes, piece, &written, nullptr)) {
      return static_cast<int>(GetLastError());
    }
    if (written == 0) return ERROR_WRITE_FAULT;
    bytes += written;
    size -= written;
  }
  return 0;
}

class WindowsPlatform final : public Platform {
 public:
  WindowsPlatform() : request_limit_(EnvironmentValue("CONTENT_LENGTH")) {
    // A CGI process has nobody to close a dialog: a drive without a medium
    // or a crash must fail at once instead of waiting for a click.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  }

  OpenResult OpenForReading(std::string_view path) override {
    if (NamesDevice(path)) return {-1, ERROR_FILE_NOT_FOUND};
    // Refused here rather than by CreateFileA, so that the number is the
    // same on every Windows and on Wine.
    if (HasWildcard(LastComponent(path))) return {-1, ERROR_INVALID_NAME};
    std::string name(path);
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {-1, static_cast<int>(GetLastError())};
    return {reinterpret_cast<Handle>(file), 0};
  }

  ReadResult ReadFile(Handle handle, char* buffer, std::size_t size) override {
    return ReadHandle(ToHandle(handle), buffer, size);
  }

  int CloseFile(Handle handle) override {
    return CloseHandle(ToHandle(handle)) ? 0 : static_cast<int>(GetLastError());
  }

  ReadResult ReadStandardInput(char* buffer, std::size_t size) override {
    size = request_limit_.Allow(size);
    if (size == 0) return {0, 0};
    ReadResult read = ReadHandle(GetStdHandle(STD_INPUT_HANDLE), buffer, size);
    request_limit_.Took(read.count);
    return read;
  }

  OutputKind StandardOutputKind() override {
    switch (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE))) {
      case FILE_TYPE_CHAR:
        return OutputKind::kCharacterDevice;
      case FILE_TYPE_DISK:
      case FILE_TYPE_PIPE:
      case FILE_TYPE_REMOTE:
        return OutputKind::kFileOrPipe;
      default:
        return OutputKind::kUnknown;
    }
  }

  // A closed pipe makes the write fail with its error number (109 or 232);
  // there is no signal to ignore.
  int WriteStandardOutput(const char* bytes, std::size_t size) override {
    return WriteHandle(GetStdHandle(STD_OUTPUT_HANDLE), bytes, size);
  }

  std::optional<FoundEntry> FindFirst(std::string_view path) override {
    if (NamesDevice(path)) return std::nullopt;
    std::string pattern(path);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    FindClose(search);
    FoundEntry entry;
    entry.is_directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    FILETIME local;
    SYSTEMTIME parts;
    if (FileTimeToLocalFileTime(&found.ftLastWriteTime, &local) &&
        FileTimeToSystemTime(&local, &parts)) {
      entry.local_year = parts.wYear;
    }
    return entry;
  }

  std::size_t ExecutableName(char* out, std::size_t capacity) override {
    char path[MAX_PATH + 1];
    DWORD size = GetModuleFileNameA(nullptr, path, static_cast<DWORD>(sizeof path));
    std::string_view name = "areasearch.exe";
    if (size > 0 && size < sizeof path) name = LastComponent(std::string_view(path, size));
    return CopyName(name, out, capacity);
  }

  void ShowNote(std::string_view text) override { WriteErrorLine(text); }

  void ShowFailure(std::string_view title, std::string_view report) override {
    WriteErrorLine(FailureLine(title, report));
  }

  [[noreturn]] void ExitProcess(int code) override { ::ExitProcess(static_cast<UINT>(code)); }

 private:
  // The same bytes as on Linux: the text and one line feed.
  static void WriteErrorLine(std::string_view text) {
    std::string line(text);
    line += '\n';
    WriteHandle(GetStdHandle(STD_ERROR_HANDLE), line.data(), line.size());
  }

  RequestLimit request_limit_;
};

}  // namespace

Platform& SystemPlatform() {
  static WindowsPlatform platform;
  return platform;
}

}  // namespace areasearch
