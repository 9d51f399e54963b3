"""One run of a command whose standard output goes into a pipe that is drained, as a web
server drains a CGI program's: the benchmarks' way of timing a run."""
import os
import time


def run_drained(argv, env, stdin_path=None):
    """Runs argv once with standard input from stdin_path (default /dev/null) and standard
    error to /dev/null; returns its wall time in seconds, the bytes it wrote and its exit
    code."""
    read_end, write_end = os.pipe()
    stdin_fd = os.open(stdin_path or os.devnull, os.O_RDONLY)
    null_fd = os.open(os.devnull, os.O_WRONLY)
    actions = [(os.POSIX_SPAWN_DUP2, stdin_fd, 0), (os.POSIX_SPAWN_DUP2, write_end, 1),
               (os.POSIX_SPAWN_DUP2, null_fd, 2), (os.POSIX_SPAWN_CLOSE, read_end)]
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, env, file_actions=actions)
    os.close(write_end)
    os.close(stdin_fd)
    os.close(null_fd)
    written = 0
    while True:
        piece = os.read(read_end, 1 << 16)
        if not piece:
            break
        written += len(piece)
    _, status = os.waitpid(pid, 0)
    wall = time.perf_counter() - start
    os.close(read_end)
    return wall, written, os.waitstatus_to_exitcode(status)
