#!/usr/bin/env bash
# Site search's growth from 10,000 to 10,000,000 rows, live and with its index (when the
# build holds areasearch-index), beside SQLite FTS5 and Xapian Omega measured the same way
# on the same rows, and the static program that writes a fixed page (bench/growth.py).
# Writes the table (Markdown) and a log-log plot of time and memory against rows (PNG).
#
# Usage: bash bench/growth.sh [--smoke] [--table FILE.md] [--plot FILE.png] [GROWTH_OPTION...]
#   --smoke        the smallest site, one run each, the peers only where installed: checks
#                  that everything works, in a few seconds; its figures mean nothing.
#   --table FILE   the table's file (default BUILD/results/growth.md).
#   --plot FILE    the plot's file (default BUILD/results/growth.png).
#   other options go to bench/growth.py (--sizes N,N..., --rounds N,
#   --peer-build-limit SECONDS, --no-peers, --resume, --report).
# Environment: AREASEARCH (the program to measure; default: the one built here),
# AREASEARCH_INDEX (its index tool; default: the build's own, when it has one),
# BENCH_BUILD_DIR (default build-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/packages.sh
. bench/bench_build.sh
smoke=
plot=
options=()
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) smoke=1; options+=(--smoke) ;;
    --plot) plot=$(realpath -m "$2"); shift ;;
    --table) options+=(--table "$(realpath -m "$2")"); shift ;;
    --sizes | --rounds | --peer-build-limit) options+=("$1" "$2"); shift ;;
    --no-peers | --resume | --report) options+=("$1") ;;
    *) echo "usage: bash bench/growth.sh [--smoke] [--table FILE.md] [--plot FILE.png]" >&2
       exit 2 ;;
  esac
  shift
done
need_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev time gnuplot-nox python3
# The peers: measured in a smoke run only where they are installed already.
[ -n "$smoke" ] || need_packages sqlite3 xapian-omega xapian-tools

bench_build
results=$build/results
mkdir -p "$results"
plot=${plot:-$results/growth.png}

python3 bench/growth.py "$build" "$program" "$results" "${options[@]}"
gnuplot -e "dir='$results'; series='$(cat "$results/growth-series.txt")'; out='$plot'" \
  bench/growth.gp
echo "Plot: $plot"
