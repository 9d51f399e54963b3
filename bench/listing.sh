#!/usr/bin/env bash
# How long areasearch-listing takes to write the page of a large directory:
# FILES files (default 10,000), each described in a FILES.BBS of two or three
# lines in the style of a BBS file area (upper-case names, continuation
# lines, a header), written to a file as an operator would. Prints the median
# of a hyperfine run and the page's size.
#
# Usage: bash bench/listing.sh [FILES]
# Environment: AREASEARCH_LISTING (the tool to measure; default: the one
# built in build/ by scripts/build.sh, a Release build).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/packages.sh
need_packages hyperfine python3
files=${1:-10000}
listing=${AREASEARCH_LISTING:-build/src/areasearch-listing}
[ -x "$listing" ] || scripts/build.sh >/dev/null
listing=$(realpath "$listing")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/area"
python3 - "$work/area" "$files" <<'PY'
import os, random, sys
folder, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(1)
words = ("archive editor disk utility fast small viewer text font game "
         "backup copy tool driver modem terminal shareware freeware DOS Windows").split()
lines = ["-" * 70, "  A file area of %d files, for the benchmark" % count, "-" * 70]
for i in range(count):
    name = "file%05d.zip" % i
    with open(os.path.join(folder, name), "wb") as f:
        f.write(b"x" * rng.randrange(1, 64))
    desc = [" ".join(rng.choice(words) for _ in range(rng.randrange(5, 12)))
            for _ in range(rng.randrange(2, 4))]
    lines.append("%-13s %s" % (name.upper(), desc[0]))
    lines += [" " * 13 + " | " + d for d in desc[1:]]
with open(os.path.join(folder, "FILES.BBS"), "w", newline="\r\n") as f:
    f.write("\n".join(lines) + "\n")
PY
hyperfine --warmup 3 --min-runs 20 --export-json "$work/result.json" \
  "'$listing' '$work/area' > '$work/area.htm'" >&2
"$listing" "$work/area" >"$work/area.htm"
python3 - "$work/result.json" "$files" "$(stat -c %s "$work/area.htm")" <<'PY'
import json, sys
result = json.load(open(sys.argv[1]))["results"][0]
# On a busy machine the wall time waits for the processor; user and system time do not.
print(f"areasearch-listing, {int(sys.argv[2]):,} files: median {result['median'] * 1000:.1f} ms "
      f"(min {result['min'] * 1000:.1f} ms, max {result['max'] * 1000:.1f} ms; "
      f"user {result['user'] * 1000:.1f} ms, system {result['system'] * 1000:.1f} ms), "
      f"page {int(sys.argv[3]):,} bytes")
PY
