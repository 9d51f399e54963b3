/*
 * Runs a program as a child process on POSIX and collects what it writes. All pipes are made
 * close-on-exec. The child is forked into a process group of its own, gets its standard
 * descriptors and resource limits as the request asks, and is exec'd with only the request's
 * environment. The parent writes standard input without blocking and drains standard output and
 * error with poll until both close or the deadline passes, killing the whole group on timeout. It
 * then reaps the child, still watching the deadline.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/run_program.h"

namespace areasearch::testing {
namespace {

// Used in the child after fork: it writes with raw write calls and leaves by _exit, so no stdio
// buffers or exit handlers copied from the parent run; 127 is the code a shell gives for a command
// that cannot run.
[[noreturn]] void ChildFails(const char* what) {
  const char* reason = strerror(errno);
  (void)!write(2, what, strlen(what));
  (void)!write(2, ": ", 2);
  (void)!write(2, reason, strlen(reason));
  _exit(127);
}

// open returns the lowest free descriptor, which may already be `target`; in that case no dup2 is
// needed.
void OpenAt(const std::string& path, int flags, int target) {
  int fd = open(path.c_str(), flags);
  if (fd < 0) ChildFails(path.c_str());
  if (fd != target) {
    dup2(fd, target);
    close(fd);
  }
}

// Monotonic time, so the deadline is unaffected by changes to the wall clock.
long long NowMillis() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

ProgramResult RunProgram(const ProgramRequest& request) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
      pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  int dead_pipe[2] = {-1, -1};
  if (request.stdout_without_reader) {
    if (pipe2(dead_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // The read end is closed at once, so every write to the write end fails.
    close(dead_pipe[0]);
  }
  // The argv and envp arrays point into these strings and are built before fork, so the child only
  // reads them.
  std::vector<std::string> env_texts;
  for (const auto& [name, value] : request.environment) env_texts.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& text : env_texts) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::vector<std::string> arg_texts{request.program};
  arg_texts.insert(arg_texts.end(), request.arguments.begin(), request.arguments.end());
  std::vector<char*> argv;
  for (std::string& text : arg_texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // A group of its own lets kill(-child) also reach any process the program starts.
    setpgid(0, 0);
    if (request.stdin_endless_zeros) {
      OpenAt("/dev/zero", O_RDONLY, 0);
    } else if (request.stdin_path) {
      // O_NONBLOCK keeps the open of a FIFO without a writer from hanging; it is cleared right
      // after, so reads block as usual.
      OpenAt(*request.stdin_path, O_RDONLY | O_NONBLOCK, 0);
      int flags = fcntl(0, F_GETFL);
      fcntl(0, F_SETFL, flags & ~O_NONBLOCK);
    } else {
      dup2(in_pipe[0], 0);
    }
    if (request.stdout_without_reader) {
      dup2(dead_pipe[1], 1);
    } else if (request.stdout_path) {
      OpenAt(*request.stdout_path, O_WRONLY, 1);
    } else {
      dup2(out_pipe[1], 1);
    }
    dup2(err_pipe[1], 2);
    // Closing comes after the dups, so descriptor 0 or 1 is really left empty.
    if (request.close_stdin) close(0);
    if (request.close_stdout) close(1);
    if (request.memory_limit != 0) {
      rlimit limit{request.memory_limit, request.memory_limit};
      setrlimit(RLIMIT_AS, &limit);
    }
    if (request.file_size_limit != 0) {
      rlimit limit{request.file_size_limit, request.file_size_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (request.open_files_limit != 0) {
      rlimit limit{request.open_files_limit, request.open_files_limit};
      setrlimit(RLIMIT_NOFILE, &limit);
    }
    // The signals as a shell would hand them over, whatever this test
    // program ignores: the program must ignore them itself.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    if (chdir(request.working_directory.c_str()) != 0) ChildFails("chdir");
    execve(request.program.c_str(), argv.data(), envp.data());
    ChildFails("execve");
  }
  close(in_pipe[0]);
  if (dead_pipe[1] >= 0) close(dead_pipe[1]);
  close(out_pipe[1]);
  close(err_pipe[1]);

  ProgramResult result;
  std::string_view to_write =
      request.stdin_path || request.stdin_endless_zeros ? std::string_view() : request.stdin_bytes;
  int in_fd = in_pipe[1];
  // Empty stdin_bytes, or input from a path or zeros, closes the write end at once, so a reading
  // child sees end of file.
  if (to_write.empty()) {
    close(in_fd);
    in_fd = -1;
  } else {
    // Non-blocking, so a write larger than the pipe's room returns a partial count instead of
    // stalling while the child waits for its output to be drained.
    fcntl(in_fd, F_SETFL, fcntl(in_fd, F_GETFL) | O_NONBLOCK);
  }
  int out_fd = out_pipe[0], err_fd = err_pipe[0];
  const long long deadline = NowMillis() + request.timeout_seconds * 1000LL;
  // Lets a write to a child that closed its input fail with EPIPE instead of ending the test
  // process.
  signal(SIGPIPE, SIG_IGN);
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    long long left = deadline - NowMillis();
    if (left <= 0) {
      result.timed_out = true;
      kill(-child, SIGKILL);
      break;
    }
    // On EINTR the loop just goes round again.
    if (poll(fds, static_cast<nfds_t>(n), static_cast<int>(left)) < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      char buffer[65536];
      if (fds[i].fd == in_fd) {
        ssize_t written = write(in_fd, to_write.data(), to_write.size());
        if (written > 0) to_write.remove_prefix(static_cast<std::size_t>(written));
        // Any error other than EAGAIN, such as EPIPE, drops the input that is left.
        if (written < 0 && errno != EAGAIN) to_write = {};
        if (to_write.empty()) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (fds[i].fd == out_fd ? result.stdout_bytes : result.stderr_bytes)
            .append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        if (fds[i].fd == out_fd) {
          close(out_fd);
          out_fd = -1;
        } else {
          close(err_fd);
          err_fd = -1;
        }
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  if (out_fd >= 0) close(out_fd);
  if (err_fd >= 0) close(err_fd);
  int status = 0;
  // waitpid is polled every 2 ms, so a child that closed its outputs but keeps running is still
  // killed at the deadline.
  for (;;) {
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) break;
    if (NowMillis() > deadline && !result.timed_out) {
      result.timed_out = true;
      kill(-child, SIGKILL);
    }
    usleep(2000);
  }
  // After a kill by signal, exit_code stays -1 and signal holds the signal's number.
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

bool CanLimitMemory() { return true; }

}  // namespace areasearch::testing
