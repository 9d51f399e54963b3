// The process runner on Windows: CreateProcessA with three pipes, a working
// directory and an environment block of its own. Standard input is written
// and standard output and error are read on threads of their own, so that a
// program that writes much before it reads never stalls the run.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "support/run_program.h"

namespace areasearch::testing {
namespace {

// Beyond the largest handle value a process can hold (2^24 handles of 4).
constexpr std::intptr_t kNeverAHandle = 0x7ffffff0;

// A handle closed when the object goes.
class OwnedHandle final {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() { Close(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.handle_;
      other.handle_ = nullptr;
    }
    return *this;
  }

  HANDLE get() const { return handle_; }
  void Close() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + " failed with error " + std::to_string(GetLastError()));
}

// A pipe of which the child inherits one end.
struct Pipe {
  OwnedHandle child;
  OwnedHandle parent;
};

Pipe MakePipe(bool child_reads) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) Fail("CreatePipe");
  Pipe pipe;
  pipe.child = OwnedHandle(child_reads ? read_end : write_end);
  pipe.parent = OwnedHandle(child_reads ? write_end : read_end);
  SetHandleInformation(pipe.parent.get(), HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

OwnedHandle OpenInherited(const std::string& path, DWORD access) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // Backup semantics let a directory be opened too, as a standard handle
  // that cannot be read.
  HANDLE handle =
      CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  &inherit, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) Fail("CreateFileA " + path);
  return OwnedHandle(handle);
}

// One argument quoted so that the C runtime's parser gives it back unchanged.
void AppendQuoted(std::string& line, const std::string& argument) {
  if (!line.empty()) line += ' ';
  line += '"';
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') backslashes = backslashes * 2 + 1;
    line.append(backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, '\\');
  line += '"';
}

// Variables the system itself needs to start a process, taken from the
// runner's own environment: SystemRoot, and under Wine its WINE* variables,
// without which the child would start a prefix of its own in ~/.wine.
bool IsSystemVariable(std::string_view item) {
  return item.starts_with("SystemRoot=") || item.starts_with("WINE");
}

// "NAME=value" items, each ended by byte 0, and one more byte 0 at the end.
std::string EnvironmentBlock(const std::map<std::string, std::string>& environment) {
  std::string block;
  for (const auto& [name, value] : environment) {
    block += name;
    block += '=';
    block += value;
    block += '\0';
  }
  char* own = GetEnvironmentStringsA();
  for (const char* item = own; *item != '\0'; item += std::strlen(item) + 1) {
    std::string_view text(item);
    std::string_view name = text.substr(0, text.find('='));
    if (IsSystemVariable(text) && environment.count(std::string(name)) == 0) {
      block.append(text);
      block += '\0';
    }
  }
  FreeEnvironmentStringsA(own);
  if (block.empty()) block += '\0';
  block += '\0';
  return block;
}

void ReadAll(HANDLE handle, std::string& out) {
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(handle, buffer, static_cast<DWORD>(sizeof buffer), &got, nullptr) || got == 0)
      return;
    out.append(buffer, got);
  }
}

// Writes the bytes until they are all taken or the child stops reading, then
// closes standard input.
void WriteAll(OwnedHandle handle, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 16));
    if (!::WriteFile(handle.get(), bytes.data() + done, piece, &written, nullptr)) return;
    done += written;
  }
}

// Byte 0 without end, until the child stops reading: what /dev/zero gives.
void WriteZeros(OwnedHandle handle) {
  static const char kZeros[65536] = {};
  for (;;) {
    DWORD written = 0;
    if (!::WriteFile(handle.get(), kZeros, static_cast<DWORD>(sizeof kZeros), &written, nullptr))
      return;
  }
}

// A job that limits the memory of the process in it and ends it when the
// runner lets go of the job.
OwnedHandle LimitingJob(unsigned long long memory_limit) {
  OwnedHandle job(CreateJobObjectA(nullptr, nullptr));
  if (job.get() == nullptr) Fail("CreateJobObjectA");
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (memory_limit != 0) {
    limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    limits.ProcessMemoryLimit = static_cast<SIZE_T>(memory_limit);
  }
  if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                               sizeof limits)) {
    Fail("SetInformationJobObject");
  }
  return job;
}

}  // namespace

ProgramResult RunProgram(const ProgramRequest& request) {
  Pipe input = MakePipe(true);
  Pipe output = MakePipe(false);
  Pipe error = MakePipe(false);
  OwnedHandle stdin_file, stdout_file;
  if (request.stdin_path) stdin_file = OpenInherited(*request.stdin_path, GENERIC_READ);
  if (request.stdout_path) stdout_file = OpenInherited(*request.stdout_path, GENERIC_WRITE);
  // A pipe whose reader has gone: every write to it fails.
  if (request.stdout_without_reader) output.parent.Close();

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  // A closed standard handle is a value that no handle of the child can
  // have. Not null: Wine hands a child with a null standard handle the
  // Unix descriptor of its own process, which Windows never does.
  const HANDLE closed = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(kNeverAHandle));
  startup.hStdInput = request.close_stdin  ? closed
                      : request.stdin_path ? stdin_file.get()
                                           : input.child.get();
  startup.hStdOutput = request.close_stdout  ? closed
                       : request.stdout_path ? stdout_file.get()
                                             : output.child.get();
  startup.hStdError = error.child.get();

  std::string command_line;
  AppendQuoted(command_line, request.program);
  for (const std::string& argument : request.arguments) AppendQuoted(command_line, argument);
  std::string environment = EnvironmentBlock(request.environment);

  OwnedHandle job = LimitingJob(request.memory_limit);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(request.program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                      CREATE_SUSPENDED | CREATE_NO_WINDOW, environment.data(),
                      request.working_directory.c_str(), &startup, &process)) {
    Fail("CreateProcessA " + request.program);
  }
  OwnedHandle child(process.hProcess);
  OwnedHandle thread(process.hThread);
  AssignProcessToJobObject(job.get(), child.get());
  ResumeThread(thread.get());
  // Only the child holds its ends now, so that the reads below end with it.
  input.child.Close();
  output.child.Close();
  error.child.Close();
  stdin_file.Close();
  stdout_file.Close();

  ProgramResult result;
  std::thread writer;
  if (request.stdin_endless_zeros) {
    writer = std::thread(WriteZeros, std::move(input.parent));
  } else if (!request.stdin_path) {
    writer = std::thread(WriteAll, std::move(input.parent), std::cref(request.stdin_bytes));
  }
  std::thread out_reader;
  if (output.parent.get() != nullptr) {
    out_reader = std::thread(ReadAll, output.parent.get(), std::ref(result.stdout_bytes));
  }
  std::thread err_reader(ReadAll, error.parent.get(), std::ref(result.stderr_bytes));

  DWORD waited =
      WaitForSingleObject(child.get(), static_cast<DWORD>(request.timeout_seconds) * 1000);
  if (waited != WAIT_OBJECT_0) {
    result.timed_out = true;
    TerminateProcess(child.get(), 1);
    WaitForSingleObject(child.get(), INFINITE);
  }
  DWORD code = 0;
  GetExitCodeProcess(child.get(), &code);
  if (!result.timed_out) result.exit_code = static_cast<int>(code);

  // The child is gone: its ends are closed, so every thread ends now.
  if (writer.joinable()) writer.join();
  input.parent.Close();
  if (out_reader.joinable()) out_reader.join();
  err_reader.join();
  return result;
}

bool CanLimitMemory() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr;
}

}  // namespace areasearch::testing
