// The Windows half of the platform. Paths are used as the program built them,
// through the ANSI file API; error numbers are GetLastError's own. Standard
// handles are read and written with ReadFile and WriteFile, so no C runtime
// text mode ever touches the bytes.
#include <windows.h>

#include <optional>
#include <string>

#include "platform/block_io.h"
#include "platform/device_names.h"
#include "platform/inside_root.h"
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

std::string ReadEnvironment(const char* name) {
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

int WriteToStandardOutput(const char* bytes, std::size_t size) {
  return WriteHandle(GetStdHandle(STD_OUTPUT_HANDLE), bytes, size);
}

Platform::OutputKind KindOf(HANDLE handle) {
  switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR:
      return Platform::OutputKind::kCharacterDevice;
    case FILE_TYPE_DISK:
    case FILE_TYPE_PIPE:
    case FILE_TYPE_REMOTE:
      return Platform::OutputKind::kFileOrPipe;
    default:
      return Platform::OutputKind::kUnknown;
  }
}

// The final name of an open file or directory, links resolved
// ("\\?\C:\..."), or nothing.
std::optional<std::string> FinalName(HANDLE handle) {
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

// The path as Windows opens it (absolute; "." and ".." taken away by text,
// as the file API does), its links resolved as far as it exists, the rest
// joined as written. Nothing when it cannot be named.
std::optional<std::string> Resolve(const std::string& path) {
  std::string full(MAX_PATH + 1, '\0');
  DWORD size =
      GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (size >= full.size()) {
    full.resize(size);
    size = GetFullPathNameA(path.c_str(), size, full.data(), nullptr);
  }
  if (size == 0 || size >= full.size()) return std::nullopt;
  full.resize(size);
  std::string head = full;
  std::string tail;
  for (;;) {
    HANDLE found =
        CreateFileA(head.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (found != INVALID_HANDLE_VALUE) {
      std::optional<std::string> name = FinalName(found);
      CloseHandle(found);
      if (name) *name += tail;
      return name;
    }
    std::size_t cut = head.find_last_of("\\/");
    // Down to "C:\" or "\\server\share" nothing exists: the text stands.
    if (cut == std::string::npos || cut < 3) return full;
    tail.insert(0, head, cut, std::string::npos);
    head.resize(cut);
  }
}

class WindowsPlatform final : public Platform {
 public:
  WindowsPlatform() : request_limit_(ReadEnvironment("CONTENT_LENGTH")) {
    // A CGI process has nobody to close a dialog: a drive without a medium
    // or a crash must fail at once instead of waiting for a click.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  }

  OpenResult OpenForReading(std::string_view path) override {
    if (NamesDevice(path) || HasColonPastDrive(path)) return {-1, ERROR_FILE_NOT_FOUND};
    // Refused here rather than by CreateFileA, so that the number is the
    // same on every Windows and on Wine.
    if (HasWildcard(LastComponent(path))) return {-1, ERROR_INVALID_NAME};
    std::string name(path);
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {-1, static_cast<int>(GetLastError())};
    // A link swapped in after the existence test is caught on the open file.
    if (AllowedRoot()) {
      std::optional<std::string> opened = FinalName(file);
      if (!opened || !IsInsideRoot(*AllowedRoot(), *opened, PathStyle::kWindows)) {
        CloseHandle(file);
        return {-1, ERROR_ACCESS_DENIED};
      }
    }
    const Handle handle = reinterpret_cast<Handle>(file);
    read_ahead_.Start(handle);
    return {handle, 0};
  }

  ReadResult ReadFile(Handle handle, char* buffer, std::size_t size) override {
    HANDLE file = ToHandle(handle);
    if (!read_ahead_.Serves(handle)) return ReadHandle(file, buffer, size);
    return read_ahead_.Take(buffer, size, [file](char* block, std::size_t block_size) {
      return ReadHandle(file, block, block_size);
    });
  }

  int CloseFile(Handle handle) override {
    read_ahead_.Stop(handle);
    return CloseHandle(ToHandle(handle)) ? 0 : static_cast<int>(GetLastError());
  }

  ReadResult ReadStandardInput(char* buffer, std::size_t size) override {
    size = request_limit_.Allow(size);
    if (size == 0) return {0, 0};
    ReadResult read = ReadHandle(GetStdHandle(STD_INPUT_HANDLE), buffer, size);
    request_limit_.Took(read.count);
    return read;
  }

  // Only a console answers GetConsoleMode.
  bool StandardInputIsTerminal() override {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
  }

  OutputKind StandardOutputKind() override {
    if (!output_kind_) output_kind_ = KindOf(GetStdHandle(STD_OUTPUT_HANDLE));
    return *output_kind_;
  }

  // A closed pipe makes the write fail with its error number (109 or 232);
  // there is no signal to ignore.
  int WriteStandardOutput(const char* bytes, std::size_t size) override {
    return output_.Put(bytes, size, StandardOutputKind(), WriteToStandardOutput);
  }

  int FlushStandardOutput() override { return output_.Flush(WriteToStandardOutput); }

  std::optional<FoundEntry> FindFirst(std::string_view path) override {
    if (NamesDevice(path) || HasColonPastDrive(path)) return std::nullopt;
    std::string pattern(path);
    if (std::optional<FoundEntry> refused = CheckRoot(pattern)) return refused;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    FindClose(search);
    if (HasWildcard(LastComponent(pattern))) {
      // The directory was checked with the pattern; now the name it found.
      std::string match = pattern.substr(0, pattern.size() - LastComponent(pattern).size());
      match += found.cFileName;
      if (std::optional<FoundEntry> refused = CheckRoot(match)) return refused;
    }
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

  std::string EnvironmentValue(const char* name) override { return ReadEnvironment(name); }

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
  // AREASEARCH_ROOT, else DOCUMENT_ROOT, resolved once: nothing when no root
  // is in force, empty when it cannot be named (nothing is then inside).
  const std::optional<std::string>& AllowedRoot() {
    if (!root_read_) {
      root_read_ = true;
      std::string root = ReadEnvironment("AREASEARCH_ROOT");
      if (root.empty()) root = ReadEnvironment("DOCUMENT_ROOT");
      if (!root.empty()) root_ = Resolve(root).value_or(std::string());
    }
    return root_;
  }

  // Nothing when the path may be used; otherwise the refusal that says why.
  std::optional<FoundEntry> CheckRoot(const std::string& path) {
    const std::optional<std::string>& root = AllowedRoot();
    if (!root) return std::nullopt;
    std::optional<std::string> resolved = Resolve(path);
    if (resolved && !root->empty() && IsInsideRoot(*root, *resolved, PathStyle::kWindows)) {
      return std::nullopt;
    }
    FoundEntry refused;
    refused.refusal = RootRefusal{resolved.value_or(path), *root};
    return refused;
  }

  // The same bytes as on Linux: the text and one line feed.
  static void WriteErrorLine(std::string_view text) {
    std::string line(text);
    line += '\n';
    WriteHandle(GetStdHandle(STD_ERROR_HANDLE), line.data(), line.size());
  }

  ReadAhead read_ahead_;
  OutputGather output_;
  std::optional<OutputKind> output_kind_;
  RequestLimit request_limit_;
  bool root_read_ = false;
  std::optional<std::string> root_;
};

}  // namespace

Platform& SystemPlatform() {
  static WindowsPlatform platform;
  return platform;
}

}  // namespace areasearch
