"""Turns the measurements of bench/run.sh into the tables of ratios.

Usage: python3 bench/report.py RESULTS_DIR [--smoke]
Reads measurements.json (bench/measure.py) in RESULTS_DIR, prints Markdown
tables and writes scaling.dat for the plot: per size the rows, the listing's
MB, and the median ms and peak MB of the rare and of the common word.
"""
import json
import os
import sys

SHAPES = ("regular", "wide", "narrow")


def timed(group, tool, form="%.1f"):
    """A command's median in ms and areasearch's paired ratio to it; empty
    when the command was not in the group."""
    if tool not in group:
        return ""
    return (form + " (%.2f)") % (group[tool]["median"] * 1000, group[tool]["ratio"])


def main():
    results = sys.argv[1]
    smoke = "--smoke" in sys.argv[2:]
    with open(os.path.join(results, "measurements.json")) as f:
        m = json.load(f)
    shapes = m["shapes"]

    def verdict(ratio, target):
        if smoke:
            return "%.2f" % ratio
        return "%.2f %s" % (ratio, "met" if ratio <= target else "MISSED")

    print("Targets, %d rows per page (medians of paired runs):" % m["big"])
    print()
    print("| case | %s | target |" % " | ".join(SHAPES))
    print("|---|%s---:|" % ("---:|" * len(SHAPES)))
    for label, word, limit, target in (
        ("rare word / rg -ciF", "rare", "ripgrep", 1.0),
        ("absent word / rg -ciF", "absent", "ripgrep", 1.0),
        ("rare word / the 64 KB read loop", "rare", "read loop", 2.0),
        ("common word (half the rows) / grep -aiF printing the matching lines", "common",
         "grep lines", 1.0),
    ):
        cells = [verdict(shapes[s][word][limit]["ratio"], target) for s in SHAPES]
        print("| %s | %s | <= %s |" % (label, " | ".join(cells), target))
    print("| %d rows, rare word / a program that reads the page and writes a fixed page "
          "| %s | | | <= 1.2 |" % (m["small"], verdict(m["small_rare"]["read and write"]["ratio"],
                                                       1.2)))
    print("| empty request / the static program | %s | | | <= 1.05 |" % verdict(
        m["empty"]["fixed page"]["ratio"], 1.05))
    cells = [verdict(shapes[s]["rare"]["areasearch"]["peak"] / shapes[s]["size"], 0.1)
             for s in SHAPES]
    print("| peak memory, rare word / page size | %s | <= 0.1 |" % " | ".join(cells))
    single = m["single"]
    print("| peak memory, one %.0f MB line / page size | %s | | | <= 1.1 |" % (
        single["size"] / 1e6, verdict(single["peak"] / single["size"], 1.1)))
    print()

    print("Wall times, medians (ms), and areasearch's ratio to each:")
    print()
    print("| page, word | areasearch | grep -ciF | rg -ciF | ugrep -ciF | 64 KB read loop "
          "| grep -aiF, lines printed |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for s in SHAPES:
        for word in ("rare", "absent", "common"):
            g = shapes[s][word]
            cells = ["%.1f" % (g["areasearch"]["median"] * 1000)]
            for tool in ("grep", "ripgrep", "ugrep", "read loop", "grep lines"):
                cells.append(timed(g, tool))
            print("| %s, %.1f MB, %s | %s |" % (s, shapes[s]["size"] / 1e6, word,
                                               " | ".join(cells)))
    print()
    print("| page, word | peak memory | / page size |")
    print("|---|---:|---:|")
    for s in SHAPES:
        for word in ("rare", "common"):
            peak = shapes[s][word]["areasearch"]["peak"]
            print("| %s, %s | %.1f MB | %.3f |" % (s, word, peak / 1e6, peak / shapes[s]["size"]))
    print("| one line, rare | %.1f MB | %.3f |" % (single["peak"] / 1e6,
                                                   single["peak"] / single["size"]))
    print()
    print("Start-up, medians (ms), and areasearch's ratio to each:")
    print()
    print("| request | areasearch | fixed page | 64 KB read loop | read loop, then fixed page |")
    print("|---|---:|---:|---:|---:|")
    for label, g in (("%d rows, rare word" % m["small"], m["small_rare"]),
                     ("empty request", m["empty"])):
        cells = [timed(g, tool, "%.2f") for tool in ("fixed page", "read loop", "read and write")]
        print("| %s | %.2f | %s |" % (label, g["areasearch"]["median"] * 1000, " | ".join(cells)))
    print()

    print("Growth, regular page (the rare word keeps 5 rows, the common word about half):")
    print()
    print("| rows | listing | rare: wall | per 1,000 rows | peak memory "
          "| common: wall | per 1,000 rows | peak memory |")
    print("|---:|---:|---:|---:|---:|---:|---:|---:|")
    with open(os.path.join(results, "scaling.dat"), "w") as dat:
        dat.write("# rows listing_MB rare_ms rare_peak_MB common_ms common_peak_MB\n")
        for rows in sorted(m["growth"], key=int):
            g = m["growth"][rows]
            n = int(rows)
            rare, common = g["rare"], g["common"]
            print("| %d | %.1f MB | %.1f ms | %.3f ms | %.1f MB | %.1f ms | %.3f ms | %.1f MB |" % (
                n, g["size"] / 1e6, rare["median"] * 1000, rare["median"] * 1e6 / n,
                rare["peak"] / 1e6, common["median"] * 1000, common["median"] * 1e6 / n,
                common["peak"] / 1e6))
            dat.write("%d %.3f %.3f %.3f %.3f %.3f\n" % (
                n, g["size"] / 1e6, rare["median"] * 1000, rare["peak"] / 1e6,
                common["median"] * 1000, common["peak"] / 1e6))


main()
