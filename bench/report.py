"""Turns the measurements of bench/run.sh into the table of ratios.

Usage: python3 bench/report.py RESULTS_DIR BIG_ROWS SMALL_ROWS [--smoke]
Reads the hyperfine JSON exports and memory.txt in RESULTS_DIR, prints a
Markdown table and writes scaling.dat for the plot: per size the rows, the
listing's MB, and the median ms and peak MB of the rare and of the common word.
"""
import json
import os
import sys


def medians(path):
    with open(path) as f:
        return {r["command"]: r["median"] for r in json.load(f)["results"]}


def cpu_times(path):
    """Mean user + system time: what the command itself spent, waiting aside."""
    with open(path) as f:
        return {r["command"]: r["user"] + r["system"] for r in json.load(f)["results"]}


def main():
    results, big, small = sys.argv[1], sys.argv[2], sys.argv[3]
    smoke = "--smoke" in sys.argv[4:]
    t = {}
    for name in ("big", "small", "small-limit", "empty", "scaling"):
        t.update(medians(os.path.join(results, name + ".json")))
    memory = {}
    with open(os.path.join(results, "memory.txt")) as f:
        for line in f:
            name, size, kb = line.split()
            memory[name] = (int(size), int(kb) * 1024)

    def ms(name):
        return "%.1f ms" % (t[name] * 1000)

    def mb(n):
        return "%.1f MB" % (n / 1e6)

    rows = [
        ("%s rows, rare word: wall / grep -ciF" % big, ms("areasearch rare"), ms("grep rare"),
         t["areasearch rare"] / t["grep rare"], 2),
        ("%s rows, absent word: wall / grep -ciF" % big, ms("areasearch absent"),
         ms("grep absent"), t["areasearch absent"] / t["grep absent"], 2),
        ("%s rows, common word: wall / grep -ciF" % big, ms("areasearch common"),
         ms("grep common"), t["areasearch common"] / t["grep common"], 5),
        ("%s rows, rare word: wall / fixed page" % small, ms("areasearch small rare"),
         ms("fixed_page small"), t["areasearch small rare"] / t["fixed_page small"], 3),
        ("empty request: wall / fixed page", ms("areasearch empty"), ms("fixed_page empty"),
         t["areasearch empty"] / t["fixed_page empty"], 1.3),
    ]
    size, peak = memory["rows" + big]
    rows.append(("%s rows, rare word: peak memory / listing" % big, mb(peak), mb(size),
                 peak / size, 1.5))
    size, peak = memory["single"]
    rows.append(("single line page: peak memory / listing", mb(peak), mb(size), peak / size, 2.5))
    print("| Measure | areasearch | limit | ratio | target |")
    print("|---|---:|---:|---:|---:|")
    for label, ours, limit, ratio, target in rows:
        verdict = "" if smoke else (" met" if ratio <= target else " MISSED")
        print("| %s | %s | %s | %.2f | <= %s%s |" % (label, ours, limit, ratio, target, verdict))
    print()
    print("Other figures (%s rows):" % big)
    print()
    print("| Measure | areasearch | limit | ratio |")
    print("|---|---:|---:|---:|")
    for word in ("rare", "absent", "common"):
        print("| %s word: wall / read in 128-byte pieces | %s | %s | %.2f |" % (
            word, ms("areasearch " + word), ms("read_pieces"),
            t["areasearch " + word] / t["read_pieces"]))
    print("| rare word: wall / cat > /dev/null | %s | %s | %.2f |" % (
        ms("areasearch rare"), ms("cat"), t["areasearch rare"] / t["cat"]))
    cpu = cpu_times(os.path.join(results, "big.json"))
    for word in ("rare", "absent", "common"):
        print("| %s word: CPU time (user + system) / grep's | %.1f ms | %.1f ms | %.2f |" % (
            word, cpu["areasearch " + word] * 1000, cpu["grep " + word] * 1000,
            cpu["areasearch " + word] / cpu["grep " + word]))
    size, peak = memory["common" + big]
    print("| common word: peak memory / listing | %s | %s | %.2f |" % (mb(peak), mb(size),
                                                                       peak / size))
    print()
    print("Growth (the rare word keeps 5 rows, the common word about half of them):")
    print()
    print("| rows | listing | rare: wall | per 1,000 rows | peak memory "
          "| common: wall | per 1,000 rows | peak memory |")
    print("|---:|---:|---:|---:|---:|---:|---:|---:|")
    with open(os.path.join(results, "scaling.dat"), "w") as dat:
        dat.write("# rows listing_MB rare_ms rare_peak_MB common_ms common_peak_MB\n")
        for name in sorted((n for n in t if n.startswith("rows ")), key=lambda n: int(n[5:])):
            n = int(name[5:])
            size, rare_peak = memory["rows%d" % n]
            _, common_peak = memory["common%d" % n]
            rare_wall = t[name] * 1000
            common_wall = t["common " + name] * 1000
            print("| %d | %s | %.1f ms | %.2f ms | %s | %.1f ms | %.2f ms | %s |" % (
                n, mb(size), rare_wall, rare_wall * 1000 / n, mb(rare_peak),
                common_wall, common_wall * 1000 / n, mb(common_peak)))
            dat.write("%d %.3f %.3f %.3f %.3f %.3f\n" % (
                n, size / 1e6, rare_wall, rare_peak / 1e6, common_wall, common_peak / 1e6))

main()
