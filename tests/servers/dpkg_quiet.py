"""Runs a command while no apt or dpkg runs on the machine: waits for dpkg's locks, holds them
shared while the command runs, then gives the command's exit code.

Usage: dpkg_quiet.py COMMAND...

The Debian system tests lay overlays over /var while they run, and read the package state
through them: an apt run on the machine meanwhile would show them a half-written state
("dpkg was interrupted"). apt and dpkg take these locks exclusively (fcntl write locks), so a
shared lock here waits for a run on the machine to end, and makes a new one wait (with its own
DPkg::Lock::Timeout) until the command ends; several tests can hold it at once.
"""

import fcntl
import os
import subprocess
import sys
import time

LOCKS = ["/var/lib/dpkg/lock-frontend", "/var/lib/dpkg/lock"]
# Tries, one a second: as long as the scripts' apt-get waits for the lock.
TRIES = 900


def take(path):
    fd = os.open(path, os.O_RDONLY | os.O_CREAT, 0o640)
    for attempt in range(TRIES):
        try:
            fcntl.lockf(fd, fcntl.LOCK_SH | fcntl.LOCK_NB)
            return fd
        except OSError:
            if attempt == 0:
                print(f"waiting for {path}: apt or dpkg runs on this machine", file=sys.stderr,
                      flush=True)
            time.sleep(1)
    raise SystemExit(f"{path} still taken after {TRIES} tries")


def main():
    held = [take(path) for path in LOCKS]
    try:
        return subprocess.run(sys.argv[1:]).returncode
    finally:
        for fd in held:
            os.close(fd)


if __name__ == "__main__":
    sys.exit(main())
