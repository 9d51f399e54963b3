"""README's request line piped into the program, run as printed in the sample area's
directory, finds the sample's editors; the same line piped with echo, as README warns, ends
in a line feed that becomes part of the directory, and gets the search-error page.

Usage: readme_request_test.py PROGRAM
"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "tests", "servers"))
import guide  # noqa: E402

README = os.path.join(REPO, "README.md")


def run(command, view):
    done = subprocess.run(["bash", "-euc", command], cwd=os.path.join(view, "examples", "htdocs"),
                          capture_output=True, timeout=30,
                          env={"PATH": "/usr/bin:/bin", "LC_ALL": "C"})
    return done.returncode, done.stdout


def main(program):
    command = guide.blocks(README)["readme-request"]
    echoed = command.replace("printf '%s' ", "echo ", 1)
    assert echoed != command, "README's request line is not piped with printf '%s'"
    # A view of the checkout as the command expects it: the sample area and the program
    # under test at build/src/areasearch.
    view = tempfile.mkdtemp(prefix="areasearch-readme-")
    failures = []
    try:
        shutil.copytree(os.path.join(REPO, "examples", "htdocs"),
                        os.path.join(view, "examples", "htdocs"))
        os.makedirs(os.path.join(view, "build", "src"))
        os.symlink(os.path.realpath(program), os.path.join(view, "build", "src", "areasearch"))
        code, page = run(command, view)
        if code != 0 or b"Found 6 matching file descriptions" not in page:
            failures.append(f"README's command: exit {code}, {page[:200]!r}")
        code, page = run(echoed, view)
        if code != 0 or b"An unrecoverable search error has occurred!" not in page:
            failures.append(f"the same line piped with echo: exit {code}, not the search-error "
                            f"page as README says: {page[:200]!r}")
    finally:
        shutil.rmtree(view, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    if not failures:
        print("README's request line finds 6 files; with echo it gets the search-error page")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
