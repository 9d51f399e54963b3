"""Started at a terminal, areasearch says on standard error what it waits for; the page it
writes is the same as for the same bytes from a pipe.

Usage: terminal_test.py AREASEARCH SAMPLE_DOCROOT
"""

import os
import pty
import subprocess
import sys

REQUEST = b"search=editor&area=Utilities&listing=utils.htm&base=%2F&dir=areas"
NOTICE = (b"areasearch reads one line of url-encoded form data from standard input "
          b"(search=...&area=...&listing=...&base=...&dir=...), then writes the page.\n")
# A shell's environment: no web server, no allowed root.
ENV = {"PATH": "/usr/bin:/bin"}


def from_pipe(program, docroot):
    done = subprocess.run([program], input=REQUEST, capture_output=True, cwd=docroot, env=ENV,
                          timeout=30)
    return done.returncode, done.stdout, done.stderr


def from_terminal(program, docroot):
    """Types the request at a terminal: the line, then Ctrl-D to hand it over without a line
    end, then Ctrl-D again for the end of the input."""
    master, slave = pty.openpty()
    try:
        proc = subprocess.Popen([program], stdin=slave, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, cwd=docroot, env=ENV)
        os.close(slave)
        slave = -1
        os.write(master, REQUEST + b"\x04\x04")
        out, err = proc.communicate(timeout=30)
        return proc.returncode, out, err
    finally:
        if slave >= 0:
            os.close(slave)
        os.close(master)


def main(argv):
    program, docroot = argv[1], argv[2]
    failures = []
    pipe_code, pipe_out, pipe_err = from_pipe(program, docroot)
    tty_code, tty_out, tty_err = from_terminal(program, docroot)
    if b"matching file descriptions" not in pipe_out:
        failures.append("from a pipe: not the results page")
    if pipe_err:
        failures.append(f"from a pipe: standard error {pipe_err!r}, expected nothing")
    if tty_err != NOTICE:
        failures.append(f"at a terminal: standard error {tty_err!r}, expected {NOTICE!r}")
    if (tty_code, tty_out) != (pipe_code, pipe_out):
        failures.append(f"at a terminal: exit {tty_code} and {len(tty_out)} bytes, expected "
                        f"exit {pipe_code} and the pipe's {len(pipe_out)} bytes")
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    if not failures:
        print(f"a terminal gets the notice on standard error; the page ({len(tty_out)} bytes) "
              "is the pipe's")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
