"""Site search's growth with a site's rows, live and with its index, beside two index
engines measured the same way on the same rows, for bench/growth.sh.

Usage: python3 bench/growth.py BUILD_DIR PROGRAM RESULTS_DIR [--smoke] [--sizes N,N...]
           [--table FILE.md] [--rounds N] [--peer-build-limit SECONDS] [--no-peers]
           [--resume] [--report]

The sites: a regular bench page (bench/make_listing) with its years moved into the last
ten years, so that what's new holds rows (about one row in 120 is dated within 30
days); up to 100,000 rows one page of that many rows as one area, above it the page
of 100,000 rows named as ROWS / 100,000 areas (the same file named again: no copies).
The rare word stands in 5 rows of every page, the common one in about half.

Every search runs as the web server runs it, one process per request whose output is
drained through a pipe: site search as a CGI (AREASEARCH_SITE, QUERY_STRING), live and,
when the build holds areasearch-index, with the index that it builds; SQLite FTS5
through the sqlite3 program and Xapian Omega through its omega CGI program, each on
the same rows (bench/growth_peers.py). With the index, the site file gains
`index = growthROWS.index`, which `areasearch-index SITEFILE` builds (the build's own
tool, found under BUILD_DIR/src, or AREASEARCH_INDEX): its build time and peak memory
and the index's size are measured, and each answer with the index is checked to be the
live one, byte for byte after the headers (a smoke run fails where it is not, or where
there is no answer with the index). Each measurement is paired runs: in every round
the search and the static program that writes a fixed page (bench/fixed_page) run one
right after the other, the order reversed every second round; the figures are the
medians over the rounds of wall time, of processor time (user and system), and of the
search's wall time divided by the fixed page's in the same round. Peak memory is the
maximum resident set size of one run (/usr/bin/time). The load average is recorded
around every measurement.

The peers' builds at one size share --peer-build-limit seconds (default 840): a peer's
build is skipped where its build at the size before, scaled by the rows, would pass what
is left of it, and stopped when it does. --resume keeps what RESULTS_DIR/growth.json holds
of an earlier run (per size and engine) and measures the rest; --report measures nothing
and writes the table and the plot's data of RESULTS_DIR/growth.json again.

Writes RESULTS_DIR/growth.json, the Markdown table to RESULTS_DIR/growth.md (or
--table FILE), and one data file per line of the plot (RESULTS_DIR/growth-*.dat,
listed in RESULTS_DIR/growth-series.txt) for bench/growth.gp.
"""
import ast
import datetime
import json
import os
import resource
import shutil
import signal
import statistics
import subprocess
import sys
import time

# Loading the peers' module leaves no compiled copy in the source tree.
sys.dont_write_bytecode = True
import growth_peers as peers  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
RARE, COMMON = "quixotic", "archive"
PAGE_ROWS = 100000  # the rows of the page that the large sites name again
QUERIES = (("rare", "q=" + RARE), ("common", "q=" + COMMON), ("new", "since=30d&sort=new"))


def bench_functions(script, names):
    """The named functions of another bench script, without running it: the bench
    scripts measure as they are loaded, so only their imports and those functions
    are taken from their source."""
    path = os.path.join(HERE, script)
    with open(path) as f:
        tree = ast.parse(f.read(), path)
    tree.body = [node for node in tree.body if isinstance(node, (ast.Import, ast.ImportFrom)) or
                 (isinstance(node, ast.FunctionDef) and node.name in names)]
    namespace = {}
    exec(compile(tree, path, "exec"), namespace)
    return [namespace[name] for name in names]


# The page maker of bench/measure.py; site_bench.py's run in a pipe and its peak memory
# by /usr/bin/time, both with an environment of the caller's.
(make_page,) = bench_functions("measure.py", ["make_page"])
run_in_pipe, peak_memory = bench_functions("site_bench.py", ["run_once", "peak_memory"])


def run_timed(argv, env):
    """Runs argv once in a pipe; gives its wall time and its processor time (user and
    system, of the child alone) in seconds."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    wall = run_in_pipe(argv, env, None)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def measure(argv, env, fixed_page, rounds, results):
    """Paired runs of one search against the fixed page; its peak memory first (which
    also brings the listings into the page cache)."""
    load = [os.getloadavg()[0]]
    peak = peak_memory(argv, env, results)
    run_in_pipe([fixed_page], {}, None)
    walls, cpus, fixed = [], [], []
    for r in range(rounds):
        pair = ("search", "fixed") if r % 2 == 0 else ("fixed", "search")
        for step in pair:
            if step == "search":
                wall, cpu = run_timed(argv, env)
                walls.append(wall)
                cpus.append(cpu)
            else:
                fixed.append(run_in_pipe([fixed_page], {}, None))
    load.append(os.getloadavg()[0])
    return {
        "wall": statistics.median(walls),
        "cpu": statistics.median(cpus),
        "fixed": statistics.median(fixed),
        "ratio": statistics.median(w / f for w, f in zip(walls, fixed)),
        "peak": peak,
        "rounds": rounds,
        "load": load,
    }


def answer_body(argv, env):
    """One run's output after its headers; fails on a 500."""
    run = subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, check=True)
    head, _, body = run.stdout.partition(b"\r\n\r\n")
    if b"Status: 500" in head:
        raise RuntimeError("%s answered 500: %s" % (os.path.basename(argv[0]), run.stderr.decode(
            errors="replace").strip()))
    return body


def timed_build(argv, env, results, limit=None):
    """Runs a build under /usr/bin/time; gives its wall time and peak memory, or None
    when it passed `limit` seconds and was stopped (the build and /usr/bin/time both:
    they run as a process group of their own)."""
    report = os.path.join(results, "build-time.txt")
    proc = subprocess.Popen(["/usr/bin/time", "-f", "%e %M", "-o", report] + argv, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, start_new_session=True)
    try:
        _, err = proc.communicate(timeout=limit)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.communicate()
        return None
    if proc.returncode != 0:
        raise RuntimeError("%s failed: %s" % (" ".join(argv), err.decode(errors="replace")))
    with open(report) as f:
        wall, peak = f.read().split()[-2:]
    return {"seconds": float(wall), "peak": int(peak) * 1024}


def dated_page(build, pages, rows, today):
    """The regular bench page of `rows` rows with its years 1990-1999 moved to the ten
    years that end with this one, written as two digits (so read as 20YY): the same
    bytes but for those digits."""
    path = os.path.join(pages, "growth%d-%d.htm" % (rows, today.year))
    if os.path.exists(path):
        return path
    base = os.path.join(pages, "regular%d.htm" % rows)
    make_page(build, base, [str(rows)])
    with open(base, "rb") as f:
        lines = f.read().split(b"\r\n")
    cell = b"<TD ALIGN=CENTER>"
    first_year = today.year - 9
    for i, line in enumerate(lines):
        if line.startswith(cell) and len(line) == len(cell) + 8:
            year = first_year + int(line[-2:]) - 90
            lines[i] = line[:-2] + b"%02d" % (year % 100)
    with open(path + ".part", "wb") as f:
        f.write(b"\r\n".join(lines))
    os.rename(path + ".part", path)
    return path


def write_site(path, listing, areas, index=None):
    with open(path, "w") as f:
        f.write("title = Growth bench\nmax_bytes = 64G\n")
        if index:
            f.write("index = %s\n" % os.path.basename(index))
        for area in range(1, areas + 1):
            f.write("[area a%d]\ntitle = Area %d\nlisting = %s\nurl = /a%d.htm\ndates = mdy\n" % (
                area, area, os.path.basename(listing), area))


def find_index_tool(build):
    """The build's areasearch-index, or None when this build has none."""
    tool = os.environ.get("AREASEARCH_INDEX")
    if tool:
        return os.path.realpath(tool)
    for directory, _, files in os.walk(os.path.join(build, "src")):
        if "areasearch-index" in files:
            path = os.path.join(directory, "areasearch-index")
            if os.access(path, os.X_OK):
                return path
    return None


class Bench:
    def __init__(self, build, program, results, rounds_for, peer_limit, use_peers):
        self.build, self.program, self.results = build, program, results
        self.pages = os.path.join(build, "pages")
        self.fixed_page = os.path.join(build, "bench", "fixed_page")
        self.rounds_for = rounds_for
        self.peer_limit = peer_limit
        self.today = datetime.datetime.now(datetime.timezone.utc).date()
        self.since = (self.today - datetime.timedelta(days=30)).isoformat()
        self.index_tool = find_index_tool(build)
        self.peers = []
        if use_peers and os.access(peers.SQLITE, os.X_OK):
            self.peers.append("fts5")
        if use_peers and os.access(peers.OMEGA, os.X_OK) and os.access(peers.SCRIPTINDEX,
                                                                         os.X_OK):
            self.peers.append("omega")
        self.omega_dir = os.path.join(self.pages, "omega")
        self.last_build = {}  # peer: (rows, seconds) of its last build
        self.notes = []
        self.failed = False  # the index's answer was not the live one, or could not be had
        os.makedirs(self.pages, exist_ok=True)

    def note(self, text):
        self.notes.append(text)
        print(text, file=sys.stderr, flush=True)

    def log(self, text):
        print("%s %s" % (time.strftime("%H:%M:%S"), text), file=sys.stderr, flush=True)

    def size(self, rows, kept=None):
        """Measures a site of `rows` rows; the engines of `kept` (a size's entry of an
        earlier run) are kept as they were measured."""
        page_rows = rows if rows <= PAGE_ROWS else PAGE_ROWS
        if rows % page_rows:
            sys.exit("%d rows: above %d, sizes must be a multiple of it" % (rows, PAGE_ROWS))
        areas = rows // page_rows
        listing = dated_page(self.build, self.pages, page_rows, self.today)
        entry = {"rows": rows, "areas": areas, "page_rows": page_rows,
                 "listing_bytes": areas * os.path.getsize(listing),
                 "engines": dict(kept["engines"]) if kept else {}}
        done = entry["engines"]
        for peer in self.peers:
            if peer in done:
                self.last_build[peer] = (rows, done[peer]["build"]["seconds"])
        rounds = self.rounds_for(rows)
        site = os.path.join(self.pages, "growth-site%d.conf" % rows)
        write_site(site, listing, areas)
        if "live" not in done:
            done["live"] = self.site_search(site, rounds)
            self.log("%d rows: live measured" % rows)
        if self.index_tool and "indexed" not in done:
            try:
                entry["engines"]["indexed"] = self.indexed(rows, listing, areas, site, rounds)
                self.log("%d rows: indexed measured" % rows)
            except (RuntimeError, subprocess.CalledProcessError) as error:
                self.failed = True
                self.note("site search, indexed, %d rows: not measured (%s)" % (rows, error))
        self.budget = self.peer_limit
        for peer in self.peers:
            if peer in done:
                continue
            result = getattr(self, peer)(rows, listing, areas, rounds)
            if result:
                entry["engines"][peer] = result
            self.log("%d rows: %s done" % (rows, peer))
        return entry

    def site_search(self, site, rounds):
        out = {}
        for kind, query in QUERIES:
            env = {"REQUEST_METHOD": "GET", "QUERY_STRING": query, "AREASEARCH_SITE": site}
            answer_body([self.program], env)
            out[kind] = measure([self.program], env, self.fixed_page, rounds, self.results)
        return out

    def indexed(self, rows, listing, areas, live_site, rounds):
        index = os.path.join(self.pages, "growth%d.index" % rows)
        site = os.path.join(self.pages, "growth-indexed%d.conf" % rows)
        write_site(site, listing, areas, index)
        built = timed_build([self.index_tool, site], dict(os.environ), self.results)
        # The index promises the live answer: the bodies of both must be the same.
        for kind, query in QUERIES:
            env = {"REQUEST_METHOD": "GET", "QUERY_STRING": query}
            live = answer_body([self.program], dict(env, AREASEARCH_SITE=live_site))
            with_index = answer_body([self.program], dict(env, AREASEARCH_SITE=site))
            if live != with_index:
                self.failed = True
                self.note("%d rows, %s: the answer with the index differs from the live "
                          "answer" % (rows, query))
        out = self.site_search(site, rounds)
        out["build"] = dict(built, bytes=os.path.getsize(index))
        return out

    def peer_build(self, peer, rows, argv, env):
        """Runs a peer's build within what is left of the size's budget for the peers'
        builds; None (and a note) when skipped."""
        if peer in self.last_build:
            done_rows, seconds = self.last_build[peer]
            expected = seconds * rows / done_rows
            if expected > self.budget:
                self.note("%s at %s rows: not built (the build at %s rows took %.0f s, so "
                          "about %.0f s expected, past the %.0f s left of the peers' limit of "
                          "%.0f s a size)" % (peer, format(rows, ","), format(done_rows, ","),
                                              seconds, expected, max(self.budget, 0),
                                              self.peer_limit))
                return None
        if self.budget <= 0:
            self.note("%s at %s rows: not built (no time left of the peers' limit of %.0f s a "
                      "size)" % (peer, format(rows, ","), self.peer_limit))
            return None
        self.log("%d rows: building %s" % (rows, peer))
        started = time.perf_counter()
        built = timed_build(argv, env, self.results, self.budget)
        self.budget -= time.perf_counter() - started
        if built is None:
            self.note("%s at %s rows: build stopped at the peers' limit of %.0f s a size" % (
                peer, format(rows, ","), self.peer_limit))
            return None
        self.last_build[peer] = (rows, built["seconds"])
        return built

    def fts5(self, rows, listing, areas, rounds):
        database = os.path.join(self.pages, "fts5-%d.db" % rows)
        built = self.peer_build("fts5", rows, [sys.executable, os.path.join(
            HERE, "growth_peers.py"), "fts5", database, listing, str(areas)], {})
        if built is None:
            if os.path.exists(database + ".part"):
                os.remove(database + ".part")
            return None
        out = {"build": dict(built, bytes=os.path.getsize(database))}
        for kind, sql in (("rare", peers.fts5_sql(RARE)), ("common", peers.fts5_sql(COMMON)),
                          ("new", peers.fts5_sql(since=self.since))):
            argv = [peers.SQLITE, "-readonly", database, sql]
            out[kind] = measure(argv, {}, self.fixed_page, rounds, self.results)
        os.remove(database)  # large, and made again from the rows in minutes
        return out

    def omega(self, rows, listing, areas, rounds):
        config = peers.omega_setup(self.omega_dir)
        dump = listing + ".xapian"
        if not os.path.exists(dump):
            peers.write_xapian_input(dump, listing)
        name = "growth%d" % rows
        database = os.path.join(self.omega_dir, "databases", name)
        shutil.rmtree(database, ignore_errors=True)
        built = self.peer_build("omega", rows, [peers.SCRIPTINDEX, database, os.path.join(
            self.omega_dir, "index.script")] + [dump] * areas, {})
        if built is None:
            shutil.rmtree(database, ignore_errors=True)
            return None
        size = sum(os.path.getsize(os.path.join(database, f)) for f in os.listdir(database))
        out = {"build": dict(built, bytes=size)}
        for kind, query in (("rare", peers.omega_query(name, RARE)),
                            ("common", peers.omega_query(name, COMMON)),
                            ("new", peers.omega_query(name, since=self.since))):
            env = {"REQUEST_METHOD": "GET", "QUERY_STRING": query, "OMEGA_CONFIG_FILE": config}
            out[kind] = measure([peers.OMEGA], env, self.fixed_page, rounds, self.results)
        shutil.rmtree(database)
        return out


ENGINES = (("live", "site search, live"), ("indexed", "site search, indexed"),
           ("fts5", "SQLite FTS5 (trigram), sqlite3"), ("omega", "Xapian Omega, omega CGI"))
KINDS = (("rare", "rare word"), ("common", "common word"), ("new", "since=30d&sort=new"))


def table(m):
    lines = []
    add = lines.append
    sizes = m["sizes"]
    loads = [x for s in sizes for e in s["engines"].values() for k, _ in KINDS if k in e
             for x in e[k]["load"]]
    add("# Site search's growth with the site's rows%s" % (" (smoke run: figures mean nothing)"
                                                           if m["smoke"] else ""))
    add("")
    add("%s UTC on %s (%d processors); load average seen during the runs: %.1f to %.1f. "
        "Medians of paired runs against the static program that writes a fixed page; "
        "`x fixed` is the median of the paired ratios." % (
            m["started"], m["host"], os.cpu_count(), min(loads), max(loads)))
    add("")
    add("| rows | areas | listing bytes |")
    add("|---:|---:|---:|")
    for s in sizes:
        add("| %s | %d | %.1f MB |" % (format(s["rows"], ","), s["areas"],
                                       s["listing_bytes"] / 1e6))
    for kind, title in KINDS:
        add("")
        add("**%s**: wall ms (x fixed), processor ms, peak memory" % title)
        add("")
        add("| rows | fixed page | %s |" % " | ".join(t for _, t in ENGINES))
        add("|---:|---:|%s" % ("---:|" * len(ENGINES)))
        for s in sizes:
            cells = []
            fixed = statistics.median(e[kind]["fixed"] for e in s["engines"].values())
            for engine, _ in ENGINES:
                e = s["engines"].get(engine)
                if e is None:
                    cells.append(m["missing"].get(engine, "not built"))
                    continue
                r = e[kind]
                cells.append("%.1f (%.1f), %.1f, %.1f MB" % (r["wall"] * 1000, r["ratio"],
                                                              r["cpu"] * 1000, r["peak"] / 1e6))
            add("| %s | %.2f ms | %s |" % (format(s["rows"], ","), fixed * 1000, " | ".join(cells)))
    add("")
    add("**Index build**: wall s, peak memory, index size (/ listing bytes), build / live rare "
        "word")
    add("")
    add("| rows | %s |" % " | ".join(t for e, t in ENGINES if e != "live"))
    add("|---:|%s" % ("---:|" * (len(ENGINES) - 1)))
    for s in sizes:
        cells = []
        for engine, _ in ENGINES[1:]:
            e = s["engines"].get(engine)
            if e is None:
                cells.append(m["missing"].get(engine, "not built"))
                continue
            b = e["build"]
            cells.append("%.1f s, %.0f MB, %.0f MB (%.2f), %.0f" % (
                b["seconds"], b["peak"] / 1e6, b["bytes"] / 1e6, b["bytes"] / s["listing_bytes"],
                b["seconds"] / s["engines"]["live"]["rare"]["wall"]))
        add("| %s | %s |" % (format(s["rows"], ","), " | ".join(cells)))
    add("")
    add("Notes:")
    add("")
    add("- Rare word `%s` (5 rows a page, so 5 per area), common word `%s` (about half of "
        "the rows); what's new keeps about one row in 120. Every search writes its count "
        "and its first 100 rows." % (RARE, COMMON))
    add("- FTS5: a trigram table (substrings, ASCII case folded, no accent folding), count(*) "
        "and 100 rows through the sqlite3 program; what's new through a table of days with an "
        "index. Omega: whole words only and an estimated count, as Omega counts by default.")
    add("- The large sites name one page again as many areas, so its bytes are read from the "
        "page cache; the peers index the same rows as many times.")
    for text in m["notes"]:
        add("- " + text)
    return "\n".join(lines) + "\n"


def write_plot_data(m, results):
    """One data file per engine and query (rows, wall ms, peak MB); the fixed page too."""
    series = []
    for engine, _ in ENGINES:
        for kind, _ in KINDS:
            points = [(s["rows"], s["engines"][engine][kind]) for s in m["sizes"]
                      if engine in s["engines"]]
            if not points:
                continue
            name = "%s-%s" % (engine, kind)
            with open(os.path.join(results, "growth-%s.dat" % name), "w") as f:
                f.write("rows \"%s, %s\"\n" % (engine, dict(KINDS)[kind]))
                for rows, r in points:
                    f.write("%d %.3f %.3f\n" % (rows, r["wall"] * 1000, r["peak"] / 1e6))
            series.append(name)
    with open(os.path.join(results, "growth-fixed.dat"), "w") as f:
        f.write("rows \"fixed page\"\n")
        for s in m["sizes"]:
            fixed = statistics.median(e["rare"]["fixed"] for e in s["engines"].values())
            f.write("%d %.3f 0\n" % (s["rows"], fixed * 1000))
    series.append("fixed")
    with open(os.path.join(results, "growth-series.txt"), "w") as f:
        f.write(" ".join(series) + "\n")


def report(m, results, table_file):
    """Writes the table and the plot's data of the measurements `m`; prints the table."""
    text = table(m)
    with open(table_file, "w") as f:
        f.write(text)
    write_plot_data(m, results)
    sys.stdout.write(text)


def main():
    args = sys.argv[1:]
    if len(args) < 3:
        sys.exit(__doc__)
    build, program, results = (os.path.realpath(a) for a in args[:3])
    options = args[3:]

    def option(name, default):
        if name in options:
            return options[options.index(name) + 1]
        return default
    smoke = "--smoke" in options
    sizes = [int(n) for n in option("--sizes", "10000" if smoke else
                                    "10000,100000,1000000,10000000").split(",")]
    fixed_rounds = option("--rounds", "1" if smoke else None)

    def rounds_for(rows):
        if fixed_rounds:
            return int(fixed_rounds)
        return 11 if rows <= 100000 else 5 if rows <= 1000000 else 3
    os.makedirs(results, exist_ok=True)
    stored = os.path.join(results, "growth.json")
    if "--report" in options:
        with open(stored) as f:
            report(json.load(f), results, option("--table", os.path.join(results, "growth.md")))
        return
    bench = Bench(build, program, results, rounds_for,
                  float(option("--peer-build-limit", "840")), "--no-peers" not in options)
    m = {"smoke": smoke, "started": time.strftime("%Y-%m-%d %H:%M", time.gmtime()),
         "host": os.uname().nodename, "sizes": [], "missing": {}}
    if not bench.index_tool:
        m["missing"]["indexed"] = "not built"
        bench.note("site search, indexed: not built (this build has no areasearch-index)")
    for peer, package in (("fts5", "sqlite3"), ("omega", "xapian-omega, xapian-tools")):
        if peer not in bench.peers:
            m["missing"][peer] = "not run"
            bench.note("%s: not run (%s not installed, or --no-peers)" % (peer, package))
    earlier = {}
    if "--resume" in options and os.path.exists(stored):
        with open(stored) as f:
            earlier = {s["rows"]: s for s in json.load(f)["sizes"]}
    for rows in sizes:
        m["sizes"].append(bench.size(rows, earlier.get(rows)))
        for engine in bench.peers + (["indexed"] if bench.index_tool else []):
            if engine not in m["sizes"][-1]["engines"]:
                m["missing"][engine] = "skipped (see notes)"
        m["notes"] = bench.notes
        with open(os.path.join(results, "growth.json"), "w") as f:
            json.dump(m, f, indent=1)
    report(m, results, option("--table", os.path.join(results, "growth.md")))
    # A smoke run checks that the index's answers are the live ones, where it has an index.
    if smoke and bench.failed:
        sys.exit("the index's answers could not be had or were not the live ones (see notes)")


main()
