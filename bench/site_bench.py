"""Site search against the classic search, for bench/run.sh, in paired runs.

Usage: python3 bench/site_bench.py PROGRAM BUILD_DIR PAGES_DIR RESULTS_DIR [--smoke]

The three bench pages of 100,000 rows (regular, wide, narrow) are three areas of one site
file. In every round the site search of a word over the three areas runs once, and the
three classic searches of the same word, one page each, run one after the other, and (for
the rare and the common word alone) `rg -j1 -ci WORD` over the three pages (the order
reversed every second round); each ratio is the median over the rounds of the site search's
wall time divided by the other's in the same round: the sum of the three classic runs, or
ripgrep's run. The rare and the common word together are held to the classic runs of the
rare word. Every command writes into a pipe that this script drains. Peak memory is the
maximum resident set size of one site search (/usr/bin/time), divided by the three pages'
total size.

Prints a Markdown table and writes RESULTS_DIR/site.json.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys

from drained_run import run_drained


def run_once(argv, env, stdin_path):
    return run_drained(argv, env, stdin_path)[0]


def peak_memory(argv, env, results):
    report = os.path.join(results, "site-peak.txt")
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + argv, env=env,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    with open(report) as f:
        return int(f.read().split()[-1]) * 1024


def main():
    program, build, pages, results = sys.argv[1:5]
    smoke = "--smoke" in sys.argv[5:]
    rows = 4000 if smoke else 100000
    rounds = 2 if smoke else 11
    shapes = {"regular": [], "wide": ["--wide"], "narrow": ["--narrow"]}
    listings = []
    for shape, args in shapes.items():
        path = os.path.join(pages, "%s%d.htm" % (shape, rows))
        if not os.path.exists(path):
            with open(path + ".part", "wb") as out:
                subprocess.run([os.path.join(build, "bench", "make_listing")] + args + [str(rows)],
                               stdout=out, check=True)
            os.rename(path + ".part", path)
        listings.append(path)
    site_file = os.path.join(pages, "site%d.conf" % rows)
    with open(site_file, "w") as f:
        f.write("title = Bench\n")
        for path in listings:
            shape = os.path.basename(path).split(".")[0]
            # make_listing writes its dates as MM-DD-YY.
            f.write("[area %s]\ntitle = %s\nlisting = %s\nurl = /%s.htm\ndates = mdy\n" % (
                shape, shape, os.path.basename(path), shape))
    total_size = sum(os.path.getsize(p) for p in listings)

    ripgrep = shutil.which("rg")
    if ripgrep is None:
        sys.exit("site_bench.py: rg is needed (bench/run.sh installs ripgrep)")
    out = {"rows": rows, "size": total_size}
    # The rare and common word together is held to the classic runs of the rare word.
    cases = (("rare", "quixotic", "quixotic"), ("common", "archive", "archive"),
             ("rare and common", "quixotic+archive", "quixotic"))
    for kind, query, word in cases:
        site_env = {"REQUEST_METHOD": "GET", "QUERY_STRING": "q=" + query,
                    "AREASEARCH_SITE": site_file}
        requests = []
        for path in listings:
            req = os.path.join(pages, "site-classic-%s-%s.req" % (
                kind.replace(" ", "-"), os.path.basename(path)))
            with open(req, "w") as f:
                f.write("t=%s&a=Bench&f=%s&b=%%2Ffiles%%2F&r=%s" % (
                    word, os.path.basename(path), pages))
            requests.append(req)
        classic = [([program], {}, req) for req in requests]
        site = ([program], site_env, None)
        # ripgrep counts the lines that hold the word, letter case ignored, on one thread.
        rg = ([ripgrep, "-j1", "-ci", word] + listings, {}, None) if query == word else None
        for argv, env, stdin in [site] + classic + ([rg] if rg else []):
            run_once(argv, env, stdin)
        site_walls, classic_walls, rg_walls = [], [], []
        for r in range(rounds):
            def run_site():
                site_walls.append(run_once(*site))

            def run_classic():
                classic_walls.append(sum(run_once(*c) for c in classic))

            def run_rg():
                if rg:
                    rg_walls.append(run_once(*rg))
            steps = (run_site, run_classic, run_rg)
            for step in (steps if r % 2 == 0 else steps[::-1]):
                step()
        out[kind] = {
            "site_ms": statistics.median(site_walls) * 1000,
            "classic_ms": statistics.median(classic_walls) * 1000,
            "ratio": statistics.median(a / b for a, b in zip(site_walls, classic_walls)),
            "peak": peak_memory([program], site_env, results),
            "rounds": rounds,
        }
        if rg:
            out[kind]["rg_ms"] = statistics.median(rg_walls) * 1000
            out[kind]["rg_ratio"] = statistics.median(a / b for a, b in zip(site_walls, rg_walls))
    out["sorted"] = sorted_case(program, site_file, results, rounds)
    with open(os.path.join(results, "site.json"), "w") as f:
        json.dump(out, f, indent=1)
    print()
    print("Site search, three pages of %d rows as three areas (%.1f MB), %d paired rounds:" % (
        rows, total_size / 1e6, rounds))
    print()
    print("| word | site search | three classic runs | ratio | target | rg -j1 -ci | ratio | "
          "target | peak memory | / pages |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    # The common word's classic runs write every matching row: only ripgrep's target holds.
    targets = {"rare": (1.5, 1.0), "common": (None, 1.0), "rare and common": (1.5, None)}
    for kind in ("rare", "common", "rare and common"):
        m = out[kind]
        classic_target, rg_target = targets[kind]
        rg_cells = ("%.1f ms | %.2f | <= %.1f" % (m["rg_ms"], m["rg_ratio"], rg_target)
                    if "rg_ms" in m else "| |")
        print("| %s | %.1f ms | %.1f ms | %.2f | %s | %s | %.1f MB | %.3f |" % (
            kind, m["site_ms"], m["classic_ms"], m["ratio"],
            "<= %.1f" % classic_target if classic_target else "", rg_cells, m["peak"] / 1e6,
            m["peak"] / total_size))
    m = out["sorted"]
    print()
    print("What's new over the three areas, every row dated within 100 years, sorted against "
          "the same search in page order:")
    print()
    print("| search | sorted | page order | ratio | target | peak memory | target |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    print("| since=36500d&sort=new | %.1f ms | %.1f ms | %.2f | <= 1.5 | %.1f MB | <= 16 MB |" % (
        m["sorted_ms"], m["plain_ms"], m["ratio"], m["peak"] / 1e6))


def sorted_case(program, site_file, results, rounds):
    """The what's-new list sorted newest first against the same list in page order, in paired
    rounds (the order reversed every second round), and the sorted run's peak memory."""
    def env(query):
        return {"REQUEST_METHOD": "GET", "QUERY_STRING": query, "AREASEARCH_SITE": site_file}
    sorted_run = ([program], env("since=36500d&sort=new"), None)
    plain_run = ([program], env("since=36500d"), None)
    run_once(*sorted_run)
    run_once(*plain_run)
    sorted_walls, plain_walls = [], []
    for r in range(rounds):
        pair = (sorted_run, plain_run) if r % 2 == 0 else (plain_run, sorted_run)
        for run in pair:
            (sorted_walls if run is sorted_run else plain_walls).append(run_once(*run))
    return {
        "sorted_ms": statistics.median(sorted_walls) * 1000,
        "plain_ms": statistics.median(plain_walls) * 1000,
        "ratio": statistics.median(a / b for a, b in zip(sorted_walls, plain_walls)),
        "peak": peak_memory([program], sorted_run[1], results),
    }


main()
