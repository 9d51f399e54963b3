"""Site search with and without its index, over one large site.

Usage: python3 bench/index_bench.py PROGRAM AREASEARCH-INDEX WORK_DIR [ROWS [AREAS]]

The site is AREAS copies of one bench page (bench/make_listing, regular shape) of ROWS/AREAS
rows each, as AREAS areas (default 1,000,000 rows as 10 areas). Each case runs ROUNDS times
with and without the index (the index moved away), alternating; the figures are medians of
wall time and of CPU time (user + system), besides the static program that writes a fixed
page (bench/fixed_page.c), the floor of starting a process. Also: the index's build time
against the live search of a rare word, its size against the listings' bytes, the peak
memory of indexed searches (/usr/bin/time), and one area changed since the index against
the live read of that area alone (paired rounds). Every run writes into a pipe that is
drained, as a web server's CGI pipe is. Prints a Markdown table; writes WORK_DIR/index.json.
"""
import json
import os
import resource
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROUNDS = 5
PAIRED_ROUNDS = 21


def run(argv, env, cwd):
    """Wall and CPU seconds of one run, its output drained from a pipe, as a web server's CGI
    pipe is (on /dev/null, a character device, the program would write every line at once)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(argv, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                   check=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def peak(argv, env, cwd, work):
    report = os.path.join(work, "peak.txt")
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + argv, env=env, cwd=cwd,
                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
    with open(report) as f:
        return int(f.read().split()[-1]) * 1024


def medians(samples):
    return (statistics.median(s[0] for s in samples), statistics.median(s[1] for s in samples))


def main():
    program, indexer, work = (os.path.realpath(a) for a in sys.argv[1:4])
    rows = int(sys.argv[4]) if len(sys.argv) > 4 else 1000000
    areas = int(sys.argv[5]) if len(sys.argv) > 5 else 10
    os.makedirs(work, exist_ok=True)
    tools = os.path.join(work, "tools")
    os.makedirs(tools, exist_ok=True)
    make_listing = os.path.join(tools, "make_listing")
    fixed_page = os.path.join(tools, "fixed_page")
    if not os.path.exists(make_listing):
        subprocess.run(["g++", "-O2", "-std=c++20", "-o", make_listing,
                        os.path.join(HERE, "make_listing.cc")], check=True)
    if not os.path.exists(fixed_page):
        subprocess.run(["gcc", "-O2", "-static", "-o", fixed_page,
                        os.path.join(HERE, "fixed_page.c")], check=True)
    site = os.path.join(work, "site-%d-%d" % (rows, areas))
    os.makedirs(site, exist_ok=True)
    first = os.path.join(site, "a0.htm")
    if not os.path.exists(first):
        with open(first + ".part", "wb") as out:
            subprocess.run([make_listing, str(rows // areas)], stdout=out, check=True)
        os.rename(first + ".part", first)
    for n in range(1, areas):
        path = os.path.join(site, "a%d.htm" % n)
        if not os.path.exists(path):
            shutil.copyfile(first, path)
    with open(os.path.join(site, "site.conf"), "w") as f:
        f.write("title = Bench\nindex = site.index\nmax_bytes = 64G\n")
        for n in range(areas):
            f.write("[area a%d]\ntitle = A%d\nlisting = a%d.htm\nurl = /a%d.htm\ndates = mdy\n"
                    % (n, n, n, n))
    with open(os.path.join(site, "one.conf"), "w") as f:
        f.write("title = Bench\nmax_bytes = 64G\n[area a0]\ntitle = A0\nlisting = a0.htm\n"
                "url = /a0.htm\ndates = mdy\n")
    listing_bytes = sum(os.path.getsize(os.path.join(site, "a%d.htm" % n)) for n in range(areas))
    index = os.path.join(site, "site.index")
    away = os.path.join(site, "away.index")

    start = time.perf_counter()
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run([indexer, "site.conf"], cwd=site, check=True, stdout=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    build = (time.perf_counter() - start,
             after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
    index_bytes = os.path.getsize(index)

    def env(query, site_file="site.conf"):
        return {"REQUEST_METHOD": "GET", "QUERY_STRING": query, "AREASEARCH_SITE": site_file,
                "AREASEARCH_ROOT": site, "PATH": "/usr/bin:/bin"}

    cases = [("rare word", "q=quixotic"), ("common word", "q=archive"),
             ("two-letter word", "q=qu"), ("since=30d&sort=new", "since=30d&sort=new"),
             ("since=36500d&sort=new", "since=36500d&sort=new")]
    out = {"rows": rows, "areas": areas, "listing_bytes": listing_bytes,
           "index_bytes": index_bytes, "build_wall": build[0], "build_cpu": build[1]}
    static = medians([run([fixed_page], {}, site) for _ in range(ROUNDS)])
    out["static"] = static
    for name, query in cases:
        indexed, live = [], []
        for r in range(ROUNDS):
            indexed.append(run([program], env(query), site))
            os.rename(index, away)
            live.append(run([program], env(query), site))
            os.rename(away, index)
        out[name] = {"indexed": medians(indexed), "live": medians(live),
                     "peak": peak([program], env(query), site, work)}
    # One area changed since the index: its live read and the index for the rest, against
    # the live read of that area alone.
    changed = os.path.join(site, "a0.htm")
    stat = os.stat(changed)
    os.utime(changed, ns=(stat.st_atime_ns, stat.st_mtime_ns + 1))
    # Paired: the two run one right after the other, in turns, and the ratio is the median of
    # the rounds' ratios.
    mixed, alone = [], []
    for r in range(PAIRED_ROUNDS):
        for which in ((mixed, alone) if r % 2 == 0 else (alone, mixed)):
            which.append(run([program], env("q=quixotic", "site.conf" if which is mixed
                                            else "one.conf"), site))
    ratio = statistics.median(m[0] / a[0] for m, a in zip(mixed, alone))
    out["one area changed"] = {"mixed": medians(mixed), "alone": medians(alone), "ratio": ratio}
    with open(os.path.join(work, "index.json"), "w") as f:
        json.dump(out, f, indent=1)

    print("Site search over %d rows as %d areas (%.0f MB of listings), medians of %d runs; "
          "the static program: %.1f ms" % (rows, areas, listing_bytes / 1e6, ROUNDS,
                                           static[0] * 1e3))
    print()
    print("| case | live wall | live CPU | indexed wall | indexed CPU | indexed / static |"
          " peak memory |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for name, _ in cases:
        m = out[name]
        print("| %s | %.1f ms | %.1f ms | %.1f ms | %.1f ms | %.1f | %.1f MB |" % (
            name, m["live"][0] * 1e3, m["live"][1] * 1e3, m["indexed"][0] * 1e3,
            m["indexed"][1] * 1e3, m["indexed"][0] / static[0], m["peak"] / 1e6))
    m = out["one area changed"]
    print()
    print("One area changed since the index, rare word: %.1f ms; that area alone read live: "
          "%.1f ms; ratio %.2f (median of %d paired rounds)" % (
              m["mixed"][0] * 1e3, m["alone"][0] * 1e3, m["ratio"], PAIRED_ROUNDS))
    print("Index build: %.1f s wall, %.1f s CPU; / live rare-word search: %.1f" % (
        build[0], build[1], build[0] / out["rare word"]["live"][0]))
    print("Index size: %.0f MB; / listings' bytes: %.2f" % (index_bytes / 1e6,
                                                           index_bytes / listing_bytes))


if __name__ == "__main__":
    main()
