// The Windows half of the platform. Paths are used as the program built them,
// through the ANSI file API; error numbers are GetLastError's own. Standard
// handles are read and written with ReadFile and WriteFile, so no C runtime
// text mode ever touches the bytes. Windows has no open confined beneath a
// directory: an open beneath the allowed root checks the final path of the
// handle it opened, in which every link and reparse point is resolved.
#include <windows.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/block_io.h"
#include "platform/device_names.h"
#include "platform/final_name_windows.h"
#include "platform/inside_root.h"
#include "platform/path_text.h"
#include "platform/platform.h"
#include "platform/platform_common.h"

namespace areasearch {
namespace {

// The largest piece handed to one ReadFile or WriteFile call.
constexpr std::size_t kMaxTransfer = 1u << 30;

// A handle that closes itself, so that no road through a function can leave
// one open.
class OwnedHandle final {
 public:
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() {
    if (valid()) CloseHandle(handle_);
  }

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Hands the handle over to the caller, who closes it.
  HANDLE release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }

 private:
  HANDLE handle_;
};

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

// Opens a file or directory to learn its final name; attributes only.
OwnedHandle OpenToName(const std::string& path) {
  return OwnedHandle(CreateFileA(path.c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The volume and the file index of an open disk file, which name it as a
// device and inode do on POSIX; nothing for a pipe, a console or a device.
struct FileIdentity {
  DWORD volume;
  DWORD index_high;
  DWORD index_low;
};

std::optional<FileIdentity> IdentityOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)) {
    return std::nullopt;
  }
  return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// The identity of what standard input reads: the program never puts another
// file there, so it is looked at once a run.
const std::optional<FileIdentity>& StandardInputIdentity() {
  static const std::optional<FileIdentity> input = IdentityOf(GetStdHandle(STD_INPUT_HANDLE));
  return input;
}

bool IsStandardInput(const BY_HANDLE_FILE_INFORMATION& info) {
  const std::optional<FileIdentity>& input = StandardInputIdentity();
  return input && info.dwVolumeSerialNumber == input->volume &&
         info.nFileIndexHigh == input->index_high && info.nFileIndexLow == input->index_low;
}

// True when the open file is the one standard input reads: a request body in
// a file is never read back as a page.
bool IsStandardInput(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  return StandardInputIdentity() && GetFileType(file) == FILE_TYPE_DISK &&
         GetFileInformationByHandle(file, &info) && IsStandardInput(info);
}

// The directory part of a search pattern, its last separator included, or
// the drive of "C:name".
std::string_view DirectoryPart(std::string_view path) {
  std::string_view directory = path.substr(0, path.size() - LastComponent(path).size());
  if (directory.empty() && path.size() >= 2 && path[1] == ':') directory = path.substr(0, 2);
  return directory;
}

class WindowsPlatform final : public Platform {
 public:
  WindowsPlatform() {
    // A CGI process has nobody to close a dialog: a drive without a medium
    // or a crash must fail at once instead of waiting for a click.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  }

  PathStyle path_style() const override { return PathStyle::kWindows; }

  OpenResult OpenForReading(std::string_view path) override {
    if (NamesDevice(path) || HasColonPastDrive(path)) return {-1, ERROR_FILE_NOT_FOUND};
    OwnedHandle file = OpenListingFile(std::string(path));
    if (!file.valid()) return {-1, static_cast<int>(GetLastError())};
    return Opened(file);
  }

  // The final path of what was opened, every link and reparse point
  // resolved, must lie inside the root: a link swapped in after the
  // existence test is caught on the open file itself.
  OpenResult OpenBeneath(std::string_view root, std::string_view below) override {
    std::string name(root);
    name += '\\';
    name.append(below);
    OwnedHandle file = OpenListingFile(name);
    if (!file.valid()) return {-1, static_cast<int>(GetLastError())};
    std::optional<std::string> opened = FinalName(file.get());
    if (!opened || !IsInsideRoot(root, *opened, PathStyle::kWindows)) {
      return {-1, ERROR_ACCESS_DENIED};
    }
    return Opened(file);
  }

  ReadResult ReadFile(Handle handle, char* buffer, std::size_t size) override {
    HANDLE file = ToHandle(handle);
    if (!read_ahead_.Serves(handle)) return ReadHandle(file, buffer, size);
    return read_ahead_.Take(buffer, size, [file](char* block, std::size_t block_size) {
      return ReadHandle(file, block, block_size);
    });
  }

  std::uint64_t FileSize(Handle handle) override {
    LARGE_INTEGER size;
    if (GetFileType(ToHandle(handle)) != FILE_TYPE_DISK ||
        !GetFileSizeEx(ToHandle(handle), &size)) {
      return 0;
    }
    return size.QuadPart > 0 ? static_cast<std::uint64_t>(size.QuadPart) : 0;
  }

  int CloseFile(Handle handle) override {
    read_ahead_.Stop(handle);
    return CloseHandle(ToHandle(handle)) ? 0 : static_cast<int>(GetLastError());
  }

  ReadResult ReadStandardInput(char* buffer, std::size_t size) override {
    return ReadHandle(GetStdHandle(STD_INPUT_HANDLE), buffer, size);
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
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    FindClose(search);
    FoundEntry entry;
    entry.kind = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::kDirectory
                                                                          : FileKind::kRegularFile;
    // Only a request body in a file costs the open that tells.
    if (entry.kind == FileKind::kRegularFile && StandardInputIdentity()) {
      std::string name(DirectoryPart(path));
      name += found.cFileName;
      OwnedHandle file = OpenToName(name);
      entry.standard_input = file.valid() && IsStandardInput(file.get());
    }
    FILETIME local;
    SYSTEMTIME parts;
    if (FileTimeToLocalFileTime(&found.ftLastWriteTime, &local) &&
        FileTimeToSystemTime(&local, &parts)) {
      entry.local_year = parts.wYear;
    }
    return entry;
  }

  // A file time as 100-nanosecond ticks since 1970-01-01T00:00:00Z.
  static std::int64_t UnixTicks(FILETIME time) {
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<std::int64_t>(ticks) - 116444736000000000LL;
  }

  // The path as Windows opens it (absolute; "." and ".." taken away as text,
  // as the file API does), with its links resolved.
  ResolvedPath ResolveExisting(std::string_view path) override {
    ResolvedPath resolved;
    if (NamesDevice(path) || HasColonPastDrive(path)) return resolved;
    std::string given(path.empty() ? "." : path);
    std::string full(MAX_PATH + 1, '\0');
    DWORD size =
        GetFullPathNameA(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (size >= full.size()) {
      full.resize(size);
      size = GetFullPathNameA(given.c_str(), size, full.data(), nullptr);
    }
    if (size == 0 || size >= full.size()) return resolved;
    full.resize(size);
    OwnedHandle found = OpenToName(full);
    if (!found.valid()) {
      DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        resolved.outcome = ResolvedPath::Outcome::kMissing;
      }
      return resolved;
    }
    if (std::optional<std::string> name = FinalName(found.get())) {
      resolved.outcome = ResolvedPath::Outcome::kResolved;
      resolved.path = std::move(*name);
    }
    return resolved;
  }

  std::optional<FileStamp> StampOf(std::string_view path) override {
    if (NamesDevice(path) || HasColonPastDrive(path)) return std::nullopt;
    const std::string given(path.empty() ? "." : path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(given.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    FileStamp stamp;
    const std::int64_t ticks = UnixTicks(data.ftLastWriteTime);
    stamp.modified_seconds = ticks / 10000000;
    stamp.modified_nanoseconds = static_cast<std::uint32_t>(ticks % 10000000) * 100;
    stamp.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return stamp;
  }

  std::int64_t UnixTimeNow() override {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return UnixTicks(now) / 10000000;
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
  static OwnedHandle OpenListingFile(const std::string& name) {
    return OwnedHandle(CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  }

  // The open file handed over, with its kind and its stamp from one look at
  // it (a pipe or a device has neither identity nor stamp); read ahead from
  // now on.
  OpenResult Opened(OwnedHandle& file) {
    OpenResult opened;
    opened.kind = FileKind::kOther;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file.get()) == FILE_TYPE_DISK &&
        GetFileInformationByHandle(file.get(), &info)) {
      opened.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                        ? FileKind::kDirectory
                        : FileKind::kRegularFile;
      opened.standard_input = IsStandardInput(info);
      const std::int64_t ticks = UnixTicks(info.ftLastWriteTime);
      opened.stamp.modified_seconds = ticks / 10000000;
      opened.stamp.modified_nanoseconds = static_cast<std::uint32_t>(ticks % 10000000) * 100;
      opened.stamp.size =
          (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
      opened.stamp.device = info.dwVolumeSerialNumber;
      opened.stamp.inode =
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    }
    opened.handle = reinterpret_cast<Handle>(file.release());
    read_ahead_.Start(opened.handle);
    return opened;
  }

  // The same bytes as on Linux: the text and one line feed, in one write
  // when they fit the room here. No heap: a failure report's line is also
  // written when memory has run out.
  static void WriteErrorLine(std::string_view text) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    char line[2048];
    if (text.size() < sizeof line) {
      std::memcpy(line, text.data(), text.size());
      line[text.size()] = '\n';
      WriteHandle(error, line, text.size() + 1);
      return;
    }
    if (WriteHandle(error, text.data(), text.size()) == 0) WriteHandle(error, "\n", 1);
  }

  ReadAhead read_ahead_;
  OutputGather output_;
  std::optional<OutputKind> output_kind_;
};

}  // namespace

Platform& SystemPlatform() {
  static WindowsPlatform platform;
  return platform;
}

}  // namespace areasearch
