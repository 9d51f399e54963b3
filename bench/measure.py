"""Whole-process measurements for bench/run.sh, in paired runs.

Usage: python3 bench/measure.py PROGRAM BUILD_DIR PAGES_DIR RESULTS_DIR [--smoke]

Each group of commands runs in rounds: in every round each command of the
group runs once, one right after the other (in the reverse order in every
second round), so that the commands of a round share the state of the
machine. A ratio is the median over the rounds of areasearch's wall time
divided by the other command's wall time in the same round. Every command
writes into a pipe, which this script drains, as a web server's CGI pipe is
drained. Peak memory is the maximum resident set size of the run, as the
system reports it for the finished child.

Writes RESULTS_DIR/measurements.json for bench/report.py.
"""
import json
import os
import statistics
import sys

from drained_run import run_drained


def peak_memory(argv, stdin_path, results):
    """The maximum resident set size of one run, in bytes, by /usr/bin/time.

    Not from this script's own child: a child started from Python carries
    the resident size of the Python process into its figure.
    """
    report = os.path.join(results, "peak.txt")
    with open(stdin_path or os.devnull, "rb") as stdin, open(os.devnull, "wb") as out:
        pid = os.posix_spawn("/usr/bin/time", ["time", "-f", "%M", "-o", report] + argv,
                             os.environ, file_actions=[
                                 (os.POSIX_SPAWN_DUP2, stdin.fileno(), 0),
                                 (os.POSIX_SPAWN_DUP2, out.fileno(), 1),
                                 (os.POSIX_SPAWN_DUP2, out.fileno(), 2)])
        os.waitpid(pid, 0)
    with open(report) as f:
        return int(f.read().split()[-1]) * 1024


def run_once(argv, stdin_path):
    """Runs argv once; gives its wall time in seconds. Its error lines (the
    operator's notes of the empty request) go to /dev/null."""
    return run_drained(argv, {}, stdin_path)[0]


def run_group(commands, rounds, warmup=1, results=None):
    """commands: [(name, argv, stdin path or None)]; the first is areasearch,
    whose peak memory is measured too when `results` is given."""
    for _ in range(warmup):
        for _, argv, stdin in commands:
            run_once(argv, stdin)
    walls = {name: [] for name, _, _ in commands}
    for r in range(rounds):
        order = commands if r % 2 == 0 else list(reversed(commands))
        for name, argv, stdin in order:
            walls[name].append(run_once(argv, stdin))
    first = commands[0][0]
    result = {}
    for name, _, _ in commands:
        ratios = [a / b for a, b in zip(walls[first], walls[name])]
        result[name] = {
            "median": statistics.median(walls[name]),
            "ratio": statistics.median(ratios),
            "runs": len(walls[name]),
        }
    if results is not None:
        _, argv, stdin = commands[0]
        result[first]["peak"] = peak_memory(argv, stdin, results)
    return result


def make_page(build, path, args):
    if os.path.exists(path) and os.path.getsize(path) > 0:
        return
    with open(path + ".part", "wb") as out:
        pid = os.posix_spawn(os.path.join(build, "bench", "make_listing"),
                             ["make_listing"] + args, os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, out.fileno(), 1)])
        _, status = os.waitpid(pid, 0)
    if status != 0:
        sys.exit("make_listing %s failed" % " ".join(args))
    os.rename(path + ".part", path)


def main():
    program, build, pages, results = sys.argv[1:5]
    smoke = "--smoke" in sys.argv[5:]
    words = {"rare": "quixotic", "common": "archive", "absent": "zeppelin"}
    shapes = {"regular": [], "wide": ["--wide"], "narrow": ["--narrow"]}
    if smoke:
        big, small, growth, single_mb = 4000, 2000, [1000, 4000], 2
        rounds, quick_rounds, growth_rounds = 2, 3, 1
    else:
        big, small, growth, single_mb = 100000, 2000, [1000, 10000, 100000, 1000000], 50
        rounds, quick_rounds, growth_rounds = 11, 301, 5

    def page(shape, rows):
        path = os.path.join(pages, "%s%d.htm" % (shape, rows))
        make_page(build, path, shapes[shape] + [str(rows)])
        return path

    def request(name, listing, word):
        # The form sends the target, the area title, the listing's name, the
        # base URL and the listing's directory.
        path = os.path.join(pages, name + ".req")
        with open(path, "w") as f:
            f.write("t=%s&a=Utilities&f=%s&b=%%2Ffiles%%2F&r=%s" % (
                word, os.path.basename(listing), pages))
        return path

    tools = [("grep", ["/usr/bin/grep", "-c", "-i", "-F"]),
             ("ripgrep", ["/usr/bin/rg", "-c", "-i", "-F"]),
             ("ugrep", ["/usr/bin/ugrep", "-c", "-i", "-F"])]
    read_blocks = os.path.join(build, "bench", "read_blocks")
    fixed_page = os.path.join(build, "bench", "fixed_page")
    read_and_write = os.path.join(build, "bench", "read_and_write")
    out = {"big": big, "small": small, "shapes": {}, "growth": {}}

    for shape in shapes:
        listing = page(shape, big)
        out["shapes"][shape] = {"size": os.path.getsize(listing)}
        for kind, word in words.items():
            commands = [("areasearch", [program], request("%s-%s" % (shape, kind), listing, word))]
            commands += [(name, argv + [word, listing], None) for name, argv in tools]
            if kind == "rare":
                commands.append(("read loop", [read_blocks, listing], None))
            if kind == "common":
                # A common word's answer holds half of the page: against the
                # matching lines printed. -a: in a UTF-8 locale grep takes a
                # page with bytes above 127 for binary and prints no line.
                commands.append(("grep lines",
                                 ["/usr/bin/grep", "-a", "-i", "-F", word, listing], None))
            out["shapes"][shape][kind] = run_group(commands, rounds, results=results)
            print("measured %s %s" % (shape, kind), flush=True)

    listing = page("regular", small)
    out["small_rare"] = run_group(
        [("areasearch", [program], request("small-rare", listing, words["rare"])),
         ("fixed page", [fixed_page], None),
         ("read loop", [read_blocks, listing], None),
         ("read and write", [read_and_write, listing], None)], quick_rounds, warmup=20)
    out["empty"] = run_group(
        [("areasearch", [program], None), ("fixed page", [fixed_page], None)],
        quick_rounds, warmup=20)
    print("measured start-up", flush=True)

    for rows in growth:
        listing = page("regular", rows)
        entry = {"size": os.path.getsize(listing)}
        for kind in ("rare", "common"):
            entry[kind] = run_group(
                [("areasearch", [program],
                  request("growth%d-%s" % (rows, kind), listing, words[kind]))],
                growth_rounds, results=results)["areasearch"]
        out["growth"][str(rows)] = entry
    print("measured growth", flush=True)

    single = os.path.join(pages, "single%d.htm" % single_mb)
    make_page(build, single, ["--single", str(single_mb)])
    single_request = request("single", single, words["rare"])
    out["single"] = {"size": os.path.getsize(single),
                     "peak": peak_memory([program], single_request, results),
                     "wall": run_once([program], single_request)}

    with open(os.path.join(results, "measurements.json"), "w") as f:
        json.dump(out, f, indent=1)


main()
