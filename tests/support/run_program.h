#ifndef AREASEARCH_TESTS_SUPPORT_RUN_PROGRAM_H_
#define AREASEARCH_TESTS_SUPPORT_RUN_PROGRAM_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace areasearch::testing {

// One run of a program at its process boundary.
struct ProgramRequest {
  std::string program;
  std::vector<std::string> arguments;
  // Written to standard input, which is then closed; ignored when
  // stdin_path is set.
  std::string stdin_bytes;
  // Standard input opened from this path instead (a directory, a FIFO...).
  std::optional<std::string> stdin_path;
  // Standard output opened from this path instead of captured (/dev/full...).
  std::optional<std::string> stdout_path;
  // Standard input an endless run of byte 0, as /dev/zero gives on POSIX.
  bool stdin_endless_zeros = false;
  // Standard output a pipe whose reader is gone, as when the client
  // vanished: every write to it fails.
  bool stdout_without_reader = false;
  bool close_stdin = false;
  bool close_stdout = false;
  std::string working_directory = ".";
  // The whole environment of the program.
  std::map<std::string, std::string> environment = {{"TZ", "UTC"}};
  // Address-space limit in bytes; 0 for none.
  unsigned long long memory_limit = 0;
  // File-size limit in bytes, as `ulimit -f` sets it (1 there is 1024
  // here); 0 for none. POSIX only.
  unsigned long long file_size_limit = 0;
  // Limit of open file descriptors; 0 for none. POSIX only.
  unsigned long long open_files_limit = 0;
  int timeout_seconds = 30;
};

struct ProgramResult {
  std::string stdout_bytes;
  std::string stderr_bytes;
  // The exit code, or -1 when the program ended by a signal or timed out.
  int exit_code = -1;
  int signal = 0;
  bool timed_out = false;
};

ProgramResult RunProgram(const ProgramRequest& request);

// False where memory_limit has no effect: under Wine, which accepts a job's
// memory limit but never enforces it.
bool CanLimitMemory();

}  // namespace areasearch::testing

#endif  // AREASEARCH_TESTS_SUPPORT_RUN_PROGRAM_H_
