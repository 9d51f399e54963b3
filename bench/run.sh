#!/usr/bin/env bash
# Whole-process benchmarks of areasearch against the limits of this machine,
# on pages of three shapes (bench/make_listing):
#   rg -c -i -F WORD     finding a substring in the listing, beside grep
#                        (grep -c -i -F) and ugrep (ugrep -c -i -F);
#   grep -i -F WORD      printing the listing's matching lines (the common word);
#   read_blocks          reading the listing in 64 KB reads, and nothing else;
#   fixed_page           starting a static process that writes a fixed page;
#   read_and_write       a static process that reads the listing in 64 KB reads
#                        and then writes the fixed page (the small page).
# Prints every areasearch figure as a ratio to its limit (medians of paired
# runs, bench/measure.py), peak memory as a ratio to the listing's size, and
# the growth of time and memory from 1,000 to 1,000,000 rows; then site search over the
# three 100,000-row pages as three areas against the three classic searches
# (bench/site_bench.py); and site search on hostile pages against bench pages of
# the same size (bench/hostile_bench.py).
#
# Usage: bash bench/run.sh [--smoke] [--plot FILE.svg]
#   --smoke       small pages and few runs: checks that everything works, in
#                 a few seconds; its figures mean nothing.
#   --plot FILE   also draws time and memory against rows into FILE (SVG).
# Environment: AREASEARCH (the program to measure; default: the one built
# here), BENCH_BUILD_DIR (default build-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/packages.sh
. bench/bench_build.sh
need_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev ripgrep ugrep time gnuplot-nox python3

smoke=
plot=
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) smoke=1 ;;
    --plot) plot=$(realpath -m "$2"); shift ;;
    *) echo "usage: bash bench/run.sh [--smoke] [--plot FILE.svg]" >&2; exit 2 ;;
  esac
  shift
done

bench_build
pages=$build/pages
results=$build/results
mkdir -p "$pages" "$results"

python3 bench/measure.py "$program" "$build" "$pages" "$results" ${smoke:+--smoke} >"$results/progress.txt"
python3 bench/report.py "$results" ${smoke:+--smoke} | tee "$results/table.md"
python3 bench/site_bench.py "$program" "$build" "$pages" "$results" ${smoke:+--smoke} |
  tee -a "$results/table.md"
python3 bench/hostile_bench.py "$program" "$results/hostile" ${smoke:+--smoke} |
  tee -a "$results/table.md"

if [ -n "$plot" ]; then
  gnuplot -e "data='$results/scaling.dat'; out='$plot'" bench/plot.gp
  echo "Plot: $plot"
fi
