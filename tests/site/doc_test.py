"""docs/site-search.md's blocks as printed: the shell command runs in a checkout-like
directory and answers a results page; the sample site file shown is examples/site.conf.

Usage: doc_test.py PROGRAM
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

DOC = os.path.join(REPO, "docs", "site-search.md")


def main():
    program = os.path.realpath(sys.argv[1])
    blocks = guide.blocks(DOC)
    failures = []
    with open(os.path.join(REPO, "examples", "site.conf"), encoding="utf-8") as f:
        if blocks["site-file-sample"] != f.read():
            failures.append("the site file shown is not examples/site.conf")
    # A directory with a "." and a blank in its name, laid out like the checkout.
    view = tempfile.mkdtemp(prefix="areasearch doc.")
    try:
        shutil.copytree(os.path.join(REPO, "examples"), os.path.join(view, "examples"))
        os.makedirs(os.path.join(view, "build", "src"))
        os.symlink(program, os.path.join(view, "build", "src", "areasearch"))
        done = subprocess.run(["bash", "-euc", blocks["site-search-shell"]], cwd=view,
                              capture_output=True, env={"PATH": "/usr/bin:/bin", "TZ": "UTC"})
        out = done.stdout
        if done.returncode != 0 or not out.startswith(b"Content-Type: text/html; charset=utf-8"):
            failures.append(f"the shell command gave exit {done.returncode}: {out[:200]!r}")
        if b"6 files found for &#8220;editor&#8221; in 1 area." not in out:
            failures.append("the shell command's page does not count 6 files for editor")
        if done.stderr:
            failures.append(f"standard error: {done.stderr!r}")
    finally:
        shutil.rmtree(view, ignore_errors=True)
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
