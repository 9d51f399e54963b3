"""docs/site-search.md's blocks as printed: the shell command runs in a checkout-like
directory and answers a results page; the sample site file shown is examples/site.conf; the
check commands pass on the sample; the steps of renaming an area, run on a copy of the
sample, leave a site whose old ID still finds the area, and a site file with a typo is never
renamed into place. deployment.md's check-then-rename line is the one tested here.

Usage: doc_test.py PROGRAM CHECK LISTING FORM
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
GUIDE = os.path.join(REPO, "docs", "deployment.md")


def sample_copy(view, tools):
    """A copy of examples/ in `view`, and the environment that finds the tools."""
    shutil.copytree(os.path.join(REPO, "examples"), os.path.join(view, "examples"))
    bin_dir = os.path.join(view, "bin")
    os.makedirs(bin_dir)
    for tool in tools:
        os.symlink(tool, os.path.join(bin_dir, os.path.basename(tool)))
    return os.path.join(view, "examples"), {"PATH": bin_dir + ":/usr/bin:/bin", "TZ": "UTC"}


def run_block(block, cwd, env):
    return subprocess.run(["bash", "-euc", block], cwd=cwd, capture_output=True, env=env)


def site_tools(blocks, program, tools, failures):
    """The check, the replacement of a site file and the renaming of an area."""
    with open(GUIDE, encoding="utf-8") as f:
        if blocks["site-file-replace"].strip() not in f.read():
            failures.append("deployment.md does not show the tested check-then-rename line")
    view = tempfile.mkdtemp(prefix="areasearch doc.")
    try:
        examples, env = sample_copy(view, tools)
        done = run_block(blocks["site-check"], examples, env)
        if done.returncode != 0 or b"utils: htdocs/areas/utils.htm: 35 rows, 0 warnings" not in done.stdout:
            failures.append(f"the check commands gave exit {done.returncode}: {done.stdout[-300:]!r}")
        done = run_block(blocks["site-form-page"], examples, env)
        with open(os.path.join(examples, "htdocs", "search.html"), "rb") as f:
            page = f.read()
        if done.returncode != 0 or b'accept-charset="UTF-8"' not in page or max(page) > 0x7E:
            failures.append(f"the form page command gave exit {done.returncode}: {page[:200]!r}")
        # A new site file with a typo is checked and never renamed into place.
        with open(os.path.join(examples, "site.conf"), encoding="utf-8") as f:
            sample = f.read()
        with open(os.path.join(examples, "new.conf"), "w", encoding="utf-8") as f:
            f.write(sample.replace("url = /areas/utils.htm", "url = /areas/utils.htm # old"))
        done = run_block(blocks["site-file-replace"], examples, env)
        with open(os.path.join(examples, "site.conf"), encoding="utf-8") as f:
            if done.returncode == 0 or f.read() != sample:
                failures.append("a site file with a typo was renamed into place")
        if b"new.conf:9: bad value of url:" not in done.stdout:
            failures.append(f"the check of a typo says {done.stdout!r}")
        # The renaming steps, as printed.
        done = run_block(blocks["rename-area-commands"], examples, env)
        if done.returncode != 0:
            failures.append(f"the renaming commands gave exit {done.returncode}: {done.stderr!r}")
        start = sample.index("[area utils]")
        with open(os.path.join(examples, "new.conf"), "w", encoding="utf-8") as f:
            f.write(sample[:start] + blocks["rename-area-section"])
        done = run_block(blocks["site-file-replace"], examples, env)
        if done.returncode != 0 or os.path.exists(os.path.join(examples, "new.conf")):
            failures.append(f"the renamed site did not pass the check: {done.stdout[-500:]!r}")
        search = subprocess.run(
            [program], cwd=examples, capture_output=True,
            env=dict(env, REQUEST_METHOD="GET", QUERY_STRING="q=editor&area=utils&format=json",
                     AREASEARCH_SITE="site.conf"))
        if (b'"areas": ["tools"], "total": 6' not in search.stdout or
                b'"url": "/areas/tools/' not in search.stdout):
            failures.append(f"an old bookmark after the rename: {search.stdout[:400]!r}")
        with open(os.path.join(examples, "htdocs", "tools.html"), encoding="utf-8") as f:
            if '<input type="hidden" name="listing" value="tools.htm">' not in f.read():
                failures.append("the classic form written again does not name tools.htm")
    finally:
        shutil.rmtree(view, ignore_errors=True)


def main():
    program = os.path.realpath(sys.argv[1])
    tools = [os.path.realpath(tool) for tool in sys.argv[2:5]]
    blocks = guide.blocks(DOC)
    failures = []
    site_tools(blocks, program, tools, failures)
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
