"""areasearch-index at its process boundary: its command line, its progress line on a
terminal, and the commands that docs/site-search.md, docs/deployment.md and its man page
show, run as printed on a copy of the sample site.

Usage: index_tool_test.py PROGRAM AREASEARCH-INDEX AREASEARCH-CHECK AREASEARCH-LISTING
"""

import json
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "tests", "servers"))
import guide  # noqa: E402

MAN_PAGE = os.path.join(REPO, "docs", "man", "areasearch-index.1.scd")


def sample_with_index(view, tools, setting):
    """A copy of examples/ whose site file has the index setting, and the tools' PATH."""
    examples = os.path.join(view, "examples")
    shutil.copytree(os.path.join(REPO, "examples"), examples)
    site_file = os.path.join(examples, "site.conf")
    with open(site_file, encoding="utf-8") as f:
        sample = f.read()
    start = sample.index("[area ")
    with open(site_file, "w", encoding="utf-8") as f:
        f.write(sample[:start] + setting + "\n" + sample[start:])
    bin_dir = os.path.join(view, "bin")
    os.makedirs(bin_dir)
    for tool in tools:
        os.symlink(tool, os.path.join(bin_dir, os.path.basename(tool)))
    return examples, {"PATH": bin_dir + ":/usr/bin:/bin", "TZ": "UTC"}


def search(program, cwd, env, query):
    return subprocess.run([program], cwd=cwd, capture_output=True, env=dict(
        env, REQUEST_METHOD="GET", QUERY_STRING=query, AREASEARCH_SITE="site.conf"))


def command_line(indexer, failures):
    cases = [(["--help"], 0, b"Usage: areasearch-index SITEFILE\n"),
             (["--version"], 0, b"areasearch-index "),
             ([], 2, b""), (["a.conf", "b.conf"], 2, b""), (["--bogus"], 2, b""),
             (["/nonexistent/site.conf"], 2, b"")]
    for args, code, start in cases:
        done = subprocess.run([indexer] + args, capture_output=True)
        if done.returncode != code or not done.stdout.startswith(start):
            failures.append(f"areasearch-index {args}: exit {done.returncode}, {done.stdout!r}")
        if code == 2 and not done.stderr.startswith(b"areasearch-index: "):
            failures.append(f"areasearch-index {args}: standard error {done.stderr!r}")


def progress_on_a_terminal(indexer, examples, failures):
    """On a terminal the run shows its progress, and clears the line at the end."""
    leader, follower = pty.openpty()
    done = subprocess.run([indexer, "site.conf"], cwd=examples, stdout=subprocess.PIPE,
                          stderr=follower)
    os.close(follower)
    shown = b""
    while True:
        try:
            chunk = os.read(leader, 4096)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
    os.close(leader)
    if done.returncode != 0 or b"\rareasearch-index: area 1 of 1, 0 rows " not in shown or \
            not shown.endswith(b"\r\x1b[K"):
        failures.append(f"the progress line on a terminal: {shown!r}")
    # Not on a terminal: no progress line.
    done = subprocess.run([indexer, "site.conf"], cwd=examples, capture_output=True)
    if done.stderr:
        failures.append(f"standard error off a terminal: {done.stderr!r}")


def check_coverage_json(examples, env, command, areas, failures):
    """areasearch-check --json --site's "index": its `areas` (None: the index cannot be
    used)."""
    done = subprocess.run(["bash", "-euc", command], cwd=examples, capture_output=True, env=env)
    try:
        found = json.loads(done.stdout)["index"]
    except (ValueError, KeyError) as error:
        failures.append(f"check --json --site: {error}: {done.stdout[-300:]!r}")
        return
    if areas is None:
        good = found == {"path": "site.index", "usable": False, "error": found.get("error"),
                         "areas": []} and str(found.get("error")).startswith("cannot be read")
    else:
        good = found == {"path": "site.index", "usable": True, "areas": areas}
    if not good:
        failures.append(f"check --json --site's index, not {areas!r}: {found!r}")


def documented_commands(program, tools, failures):
    site_doc = guide.blocks(os.path.join(REPO, "docs", "site-search.md"))
    deployment = guide.blocks(os.path.join(REPO, "docs", "deployment.md"))
    view = tempfile.mkdtemp(prefix="areasearch index doc.")
    try:
        examples, env = sample_with_index(view, tools, site_doc["index-setting"])
        live = search(program, examples, env, "q=editor&format=json")
        done = subprocess.run(["bash", "-euc", site_doc["index-build"]], cwd=examples,
                              capture_output=True, env=env)
        if (done.returncode != 0 or
                not done.stdout.startswith(b"site.index: 1 of 1 areas, 35 rows\n") or
                b"index site.index: area utils covered, 35 rows\n" not in done.stdout):
            failures.append(f"site-search.md's index commands: exit {done.returncode}, "
                            f"{done.stdout!r} {done.stderr!r}")
        check_coverage_json(examples, env, site_doc["index-coverage-json"],
                            [{"area": "utils", "coverage": "covered", "rows": 35}], failures)
        indexed = search(program, examples, env, "q=editor&format=json")
        if indexed.stdout != live.stdout or indexed.stderr or b'"total": 6' not in live.stdout:
            failures.append(f"the sample with its index: {indexed.stdout[-200:]!r} "
                            f"{indexed.stderr!r}; live: {live.stderr!r}")
        progress_on_a_terminal(tools[0], examples, failures)
    finally:
        shutil.rmtree(view, ignore_errors=True)

    # After an upload, as deployment.md and the man page show it.
    with open(MAN_PAGE, encoding="utf-8") as f:
        man = f.read()
    found = re.search(r"# EXAMPLES.*?```\n(.*?)```", man, re.S)
    if not found or found.group(1) != deployment["index-after-upload"]:
        failures.append("the man page's example is not deployment.md's index-after-upload")
    view = tempfile.mkdtemp(prefix="areasearch index doc.")
    try:
        examples, env = sample_with_index(view, tools, site_doc["index-setting"])
        subprocess.run(["bash", "-euc", site_doc["index-build"]], cwd=examples, env=env,
                       capture_output=True, check=True)
        # A new file in the area, then the upload's commands.
        with open(os.path.join(examples, "htdocs", "areas", "utils", "newtool.zip"), "wb") as f:
            f.write(b"PK")
        with open(os.path.join(examples, "htdocs", "areas", "utils", "FILES.BBS"), "ab") as f:
            f.write(b"newtool.zip  A brand new editor tool\r\n")
        # The listing made again without the index: the area is read live.
        subprocess.run(["bash", "-euc", deployment["index-after-upload"].split("\n")[0]],
                       cwd=examples, env=env, capture_output=True, check=True)
        stale = search(program, examples, env, "q=editor&format=json")
        check_coverage_json(examples, env, site_doc["index-coverage-json"],
                            [{"area": "utils", "coverage": "changed"}], failures)
        done = subprocess.run(["bash", "-euc", deployment["index-after-upload"]], cwd=examples,
                              capture_output=True, env=env)
        if done.returncode != 0 or done.stdout != b"site.index: 1 of 1 areas, 36 rows\n":
            failures.append(f"the upload commands: exit {done.returncode}, {done.stdout!r} "
                            f"{done.stderr!r}")
        fresh = search(program, examples, env, "q=editor&format=json")
        os.rename(os.path.join(examples, "site.index"), os.path.join(examples, "away.index"))
        live = search(program, examples, env, "q=editor&format=json")
        if fresh.stdout != live.stdout or b'"total": 7' not in fresh.stdout or fresh.stderr:
            failures.append(f"after the upload: {fresh.stdout[-300:]!r} {fresh.stderr!r}")
        if b'"total": 7' not in stale.stdout:
            failures.append("a listing made after the index was not read live")
        # An area the index does not hold, then an index that is not one.
        os.rename(os.path.join(examples, "away.index"), os.path.join(examples, "site.index"))
        with open(os.path.join(examples, "site.conf"), "a", encoding="utf-8") as f:
            f.write("\n[area more]\ntitle = More\nlisting = htdocs/areas/utils.htm\n"
                    "url = /areas/utils.htm\n")
        check_coverage_json(examples, env, site_doc["index-coverage-json"],
                            [{"area": "utils", "coverage": "covered", "rows": 36},
                             {"area": "more", "coverage": "new"}], failures)
        with open(os.path.join(examples, "site.index"), "wb") as f:
            f.write(b"not an index\n")
        check_coverage_json(examples, env, site_doc["index-coverage-json"], None, failures)
    finally:
        shutil.rmtree(view, ignore_errors=True)


def main():
    program = os.path.realpath(sys.argv[1])
    tools = [os.path.realpath(tool) for tool in sys.argv[2:5]]
    failures = []
    command_line(tools[0], failures)
    documented_commands(program, tools, failures)
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
