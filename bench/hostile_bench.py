"""Site search on hostile listing pages against a bench page of the same size.

Usage: python3 bench/hostile_bench.py PROGRAM [RESULTS_DIR] [--smoke]

Each hostile page (one area of its own) is made beside a bench page of the same size: plain
rows of words, as a file area holds them. Both are searched with the same queries; for each
pair the table gives the median wall time of the hostile search over the bench page's (paired
runs, the order reversed every second round), the ratio of their peak memory (maximum resident
set size), the hostile search's own peak, and the bytes it wrote. Targets: time <= 3, memory
<= 2, peak <= 16 MB, bytes written <= 100 * 8 KB + 64 KB. A row that misses one is marked
"MISS". With --smoke, small pages, one round and one query a page only show that every case
still runs, in seconds; its figures mean nothing.

Writes RESULTS_DIR/hostile.json when RESULTS_DIR is given (default: a directory of its own
under the system's temporary directory).
"""
import json
import os
import statistics
import sys
import tempfile
import urllib.parse

from drained_run import run_drained

TIME_TARGET = 3.0
MEMORY_TARGET = 2.0
PEAK_TARGET = 16 * 1024 * 1024
WRITTEN_TARGET = 100 * 8 * 1024 + 64 * 1024

HEAD = (b"<HTML>\r\n<HEAD>\r\n<TITLE>Area</TITLE>\r\n<BASE HREF=\"/files/\">\r\n</HEAD>\r\n"
        b"<BODY>\r\n<TABLE CELLPADDING=4 BORDER>\r\n<TR>\r\n"
        b"<TH>Name<TH>Date<TH>Size<TH>File Description\r\n<TR>\r\n")
TAIL = b"</TABLE>\r\n</BODY>\r\n</HTML>\r\n"

WORDS = (b"archive utility shareware disk editor viewer graphics sound driver modem terminal "
         b"game adventure puzzle demo intro music tracker compiler library source text "
         b"converter printer font menu shell backup").split()


def row(name, description_lines, date=b"1997-03-14", size=b"123456", target=None):
    target = name if target is None else target
    out = [b"<TD ALIGN=LEFT>", b"<A HREF=\"" + target + b"\">" + name + b"</A>",
           b"<TD ALIGN=CENTER>" + date, b"<TD ALIGN=RIGHT>" + size, b"<TD ALIGN=LEFT>"]
    out.extend(description_lines)
    out.append(b"<TR>")
    return b"\r\n".join(out) + b"\r\n"


def page(rows, head=HEAD):
    return head + b"".join(rows) + TAIL


def bench_page(size):
    """Plain rows of words, as a file area holds them, up to `size` bytes."""
    rows = []
    total = len(HEAD) + len(TAIL)
    n = 0
    while True:
        words = [WORDS[(n * 7 + k * 3) % len(WORDS)] for k in range(12)]
        lines = [b" ".join(words[:6]).capitalize() + b".", b" ".join(words[6:]) + b"."]
        r = row(b"file%05d.zip" % n, lines, size=b"%d" % (1000 + n * 37 % 900000))
        if total + len(r) > size and rows:
            break
        rows.append(r)
        total += len(r)
        n += 1
    body = page(rows)
    # Filled up to the size exactly with a comment line in the head.
    pad = size - len(body)
    if pad > 8:
        body = body.replace(b"<BODY>\r\n", b"<BODY>\r\n<!--" + b"-" * (pad - 9) + b">\r\n", 1)
    return body


def filled_row(size, line):
    """One row whose description is `line` repeated up to about `size` bytes, on one line."""
    return page([row(b"long.zip", [line * max(1, size // len(line))])])


def hostile_pages(scale, deep, sorted_rows):
    """name -> (page bytes, queries). `scale` is the size of the big pages in bytes, `deep`
    the deep sorted page, read over `sorted_rows` rows of the largest shown size."""
    marks = "\u0436" + "\u0301" * 4000 + "\u0316" * 4000
    marks_refs = "&#1078;" + "&#769;" * 4000 + "&#790;" * 4000
    pages = {
        # Canonical reordering: a letter and two long runs of marks of different classes.
        "marks, 16 KB": (page([row(b"marks.zip", [marks.encode()])]), ["zzz", "a", "e"]),
        "marks as references": (page([row(b"marks.zip", [marks_refs.encode()])]),
                                ["zzz", "a", "e"]),
        "marks, many rows": (page([row(b"m%d.zip" % i, [marks.encode()])
                                   for i in range(max(1, scale // 16400))]), ["zzz", "a"]),
        # Folding expansion: U+FDFA folds to 18 characters.
        "U+FDFA line": (filled_row(scale, "\ufdfa".encode()), ["zzz", "a", "\u0635\u0644\u0649"]),
        # A head line of base tags.
        "head line of <base x>": (
            page([row(b"a.zip", [b"text"])],
                 head=HEAD.replace(b"</HEAD>", b"<base x>" * (scale // 8) + b"</HEAD>")),
            ["zzz", "a"]),
        "line of <a": (filled_row(scale, b"<a"), ["zzz", "a", "e"]),
        "line of <b> tags": (filled_row(scale, b"<b>x</b>"), ["zzz", "x", "b"]),
        "rows of a\"a\"": (page([row(b'a"a"' * 256, [b'a"a"' * 1024] * 4)
                                 for _ in range(max(1, scale // 21000))]), ["a", "zzz"]),
        "one big line": (filled_row(scale, b"lorem ipsum dolor sit amet "), ["zzz", "a", "e"]),
        "run of &": (filled_row(scale, b"&"), ["zzz", "a", "&&"]),
        "run of &amp;": (filled_row(scale, b"&amp;"), ["zzz", "a", "amp"]),
        "run of &#": (filled_row(scale, b"&#"), ["zzz", "a"]),
        "run of %": (page([row(b"x.zip", [b"text"], target=b"%" * (scale // 2) + b".zip")]),
                     ["zzz", "a"]),
        "invalid UTF-8": (filled_row(scale, b"\xff\xfe\x80a"), ["zzz", "a", "\u00ff"]),
        # One row of many short description lines and no row end.
        "row of many lines": (page([row(b"lines.zip", [b"word"] * (scale // 6))]),
                              ["zzz", "a", "word"]),
        "many empty lines": (page([row(b"empty.zip", [b""] * (scale // 2))]), ["zzz", "a"]),
        "long anchor line": (page([row(b"n" * (scale // 2), [b"text"])]), ["zzz", "n"]),
    }
    # Rows of the largest shown size, read by deep sorted pages.
    big = [row(b"a" + b"%06d" % i + b"b" * 1100, [b"a" + b"c" * 1200] * 5,
               date=b"1997-03-%02d" % (1 + i % 28), size=b"%d" % (i * 7919 % 100000),
               target=b"a%06d" % i + b"t" * 2100)
           for i in range(sorted_rows)]
    sorted_page = page(big)
    # Rows of many one-letter lines, and rows whose names fold to many times their bytes.
    short_lines = page([row(b"s%06d.zip" % i, [b"a"] * 1000) for i in range(sorted_rows)])
    pages["sorted by name over rows of short lines, page %d" % deep] = (
        short_lines, ["a|sort=name&page=%d" % deep])
    long_names = page([row("\ufdfa".encode() * 20000 + b"%06d" % i, [b"a"])
                       for i in range(max(1, scale // 60000))])
    pages["sorted by name over names of U+FDFA"] = (long_names, ["a|sort=name"])
    for sort in ("name", "new", "size"):
        pages["sorted by %s, page %d" % (sort, deep)] = (
            sorted_page, ["a|sort=%s&page=%d" % (sort, deep)])
        pages["sorted by %s, page 1" % sort] = (sorted_page, ["a|sort=%s" % sort])
    return pages


def run(program, site_file, query, results):
    """Wall time, peak resident memory in bytes and bytes written of one site search; `query`
    is the words of q, then optionally "|" and more parameters. The peak is taken by
    /usr/bin/time, whose own start is not in the wall time's run."""
    words, _, rest = query.partition("|")
    query_string = "q=" + urllib.parse.quote(words, safe="") + ("&" + rest if rest else "")
    env = {"REQUEST_METHOD": "GET", "QUERY_STRING": query_string, "AREASEARCH_SITE": site_file}
    wall, written = spawn([program], env)
    report = os.path.join(results, "peak.txt")
    spawn(["/usr/bin/time", "-f", "%M", "-o", report, program], env)
    with open(report) as f:
        peak = int(f.read().split()[-1]) * 1024
    return wall, peak, written


def spawn(argv, env):
    """Runs argv with env into a pipe that is drained; gives the wall time and the bytes
    written."""
    wall, written, code = run_drained(argv, env)
    if code != 0:
        raise SystemExit("%s: exit %d" % (" ".join(argv), code))
    return wall, written


def site_file_for(directory, name, listing):
    path = os.path.join(directory, name + ".conf")
    with open(path, "w") as f:
        f.write("title = Hostile\n[area a]\ntitle = A\nlisting = %s\nurl = /a.htm\n" % listing)
    return path


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    smoke = "--smoke" in sys.argv[1:]
    if not args:
        raise SystemExit(__doc__)
    program = os.path.realpath(args[0])
    results = args[1] if len(args) > 1 else tempfile.mkdtemp(prefix="hostile-bench-")
    os.makedirs(results, exist_ok=True)
    # The smoke run: small pages, one round, the first query of each page.
    scale = (128 << 10) if smoke else (50 << 20)
    rounds = 1 if smoke else 3
    deep = 2 if smoke else 100
    pages = hostile_pages(scale, deep, deep * 100 + 10)
    out = []
    misses = 0
    print("Site search on hostile pages against a bench page of the same size, %d paired rounds"
          % rounds)
    print()
    print("| page | size | q | time | / bench | peak | / bench | written | misses |")
    print("|---|---:|---|---:|---:|---:|---:|---:|---|")
    bench_sites = {}
    for number, (name, (body, queries)) in enumerate(pages.items()):
        listing = os.path.join(results, "hostile%02d.htm" % number)
        with open(listing, "wb") as f:
            f.write(body)
        hostile_site = site_file_for(results, "hostile%02d" % number, listing)
        if len(body) not in bench_sites:
            bench_listing = os.path.join(results, "bench%d.htm" % len(body))
            with open(bench_listing, "wb") as f:
                f.write(bench_page(len(body)))
            bench_sites[len(body)] = site_file_for(results, "bench%d" % len(body), bench_listing)
        bench_site = bench_sites[len(body)]
        for query in queries[:1] if smoke else queries:
            hostile_runs, bench_runs = [], []
            for r in range(rounds):
                pair = ((hostile_site, hostile_runs), (bench_site, bench_runs))
                for site, runs in (pair if r % 2 == 0 else pair[::-1]):
                    runs.append(run(program, site, query, results))
            time_ratio = statistics.median(h[0] / b[0] for h, b in zip(hostile_runs, bench_runs))
            peak = max(h[1] for h in hostile_runs)
            memory_ratio = peak / max(b[1] for b in bench_runs)
            written = max(h[2] for h in hostile_runs)
            missed = []
            if time_ratio > TIME_TARGET:
                missed.append("time")
            if memory_ratio > MEMORY_TARGET:
                missed.append("memory")
            if peak > PEAK_TARGET:
                missed.append("peak")
            if written > WRITTEN_TARGET:
                missed.append("written")
            misses += len(missed)
            shown_query = query.encode("unicode_escape").decode()
            print("| %s | %.2f MB | %s | %.1f ms | %.2f | %.1f MB | %.2f | %d | %s |" % (
                name, len(body) / 1e6, shown_query,
                statistics.median(h[0] for h in hostile_runs) * 1000, time_ratio, peak / 1e6,
                memory_ratio, written, "MISS " + ", ".join(missed) if missed else ""))
            sys.stdout.flush()
            out.append({"page": name, "size": len(body), "query": query,
                        "time_ratio": time_ratio, "peak": peak, "memory_ratio": memory_ratio,
                        "written": written, "missed": missed})
        # The hostile pages are big, and each is used once.
        os.remove(listing)
    with open(os.path.join(results, "hostile.json"), "w") as f:
        json.dump(out, f, indent=1)
    print()
    print("Targets: time <= %.0f, memory <= %.0f, peak <= 16 MB, written <= %d bytes." % (
        TIME_TARGET, MEMORY_TARGET, WRITTEN_TARGET))
    print("%d misses." % misses)


main()
