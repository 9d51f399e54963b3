#!/usr/bin/env bash
# Whole-process benchmarks of areasearch against the limits of this machine:
#   grep -c -i -F WORD   finding a substring in the listing;
#   cat listing          reading it;
#   read_pieces          reading it in 128-byte reads, as areasearch must;
#   fixed_page           starting a static process that writes a fixed page.
# Prints every areasearch figure as a ratio to its limit (medians of one
# hyperfine run, side by side on the same files), and peak memory as a ratio
# to the listing's size.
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
need_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev hyperfine time gnuplot-nox python3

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

build=${BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DAREASEARCH_BUILD_TESTS=OFF \
  -DAREASEARCH_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j 2 >/dev/null
build=$(realpath "$build")
program=$(realpath "${AREASEARCH:-$build/src/areasearch}")
pages=$build/pages
results=$build/results
mkdir -p "$pages" "$results"

rare=quixotic
common=archive
absent=zeppelin
if [ -n "$smoke" ]; then
  sizes=(2000 4000)
  big=4000
  single_mb=2
  runs=(--runs 2)
  quick_runs=(--runs 3)
else
  sizes=(2000 10000 25000 50000 100000)
  big=100000
  single_mb=50
  runs=(--warmup 2 --min-runs 10)
  quick_runs=(--warmup 20 --min-runs 300)
fi

# The pages, made once per size.
for rows in "${sizes[@]}"; do
  [ -s "$pages/rows$rows.htm" ] || "$build/bench/make_listing" "$rows" >"$pages/rows$rows.htm"
done
single=$pages/single$single_mb.htm
[ -s "$single" ] || "$build/bench/make_listing" --single "$single_mb" >"$single"

# One request file per page and word: the form sends the target, the area
# title, the listing's name, the base URL and the listing's directory.
request() { # NAME PAGE WORD
  printf 't=%s&a=Utilities&f=%s&b=%%2Ffiles%%2F&r=%s' "$3" "$2" "$pages" >"$pages/$1.req"
}
for rows in "${sizes[@]}"; do
  for word in $rare $common $absent; do request "rows$rows-$word" "rows$rows.htm" "$word"; done
done
request single "$(basename "$single")" "$rare"
: >"$pages/empty.req"

# Every command's output goes to a pipe (--output=pipe): to /dev/null, grep
# stops at its first match and areasearch would flush at every line. Only the
# reading limit writes to /dev/null, as `cat listing > /dev/null` does.
listing=$pages/rows$big.htm
hyperfine --style basic --output=pipe "${runs[@]}" --export-json "$results/big.json" \
  -n "areasearch rare" "$program < $pages/rows$big-$rare.req" \
  -n "areasearch common" "$program < $pages/rows$big-$common.req" \
  -n "areasearch absent" "$program < $pages/rows$big-$absent.req" \
  -n "grep rare" "grep -c -i -F $rare $listing" \
  -n "grep common" "grep -c -i -F $common $listing" \
  -n "grep absent" "grep -c -i -F $absent $listing || true" \
  -n "cat" "cat $listing > /dev/null" \
  -n "read_pieces" "$build/bench/read_pieces $listing" >"$results/big.txt"

# Start-up. The empty request (answered with the error page) runs without a
# shell, as the limit does: hyperfine gives a command an empty standard input.
hyperfine --style basic --output=pipe -N "${quick_runs[@]}" --export-json "$results/empty.json" \
  -n "areasearch empty" "$program" \
  -n "fixed_page empty" "$build/bench/fixed_page" >"$results/empty.txt"
# The small page needs its request on standard input. A real shell would cost
# more than the search, so it runs through exec_shell, which sets up "< FILE"
# and replaces itself with the program; hyperfine subtracts exec_shell's own
# start. The limit runs without a shell.
hyperfine --style basic --output=pipe --shell "$build/bench/exec_shell" "${quick_runs[@]}" \
  --export-json "$results/small.json" \
  -n "areasearch small rare" "$program < $pages/rows${sizes[0]}-$rare.req" >"$results/small.txt"
hyperfine --style basic --output=pipe -N "${quick_runs[@]}" --export-json "$results/small-limit.json" \
  -n "fixed_page small" "$build/bench/fixed_page" >>"$results/small.txt"

# Time against rows, for the growth table and the plot: the rare word keeps
# almost nothing, the common word about half of the rows.
scaling=()
for rows in "${sizes[@]}"; do
  scaling+=(-n "rows $rows" "$program < $pages/rows$rows-$rare.req")
  scaling+=(-n "common rows $rows" "$program < $pages/rows$rows-$common.req")
done
hyperfine --style basic --output=pipe "${runs[@]}" --export-json "$results/scaling.json" \
  "${scaling[@]}" >"$results/scaling.txt"

# Peak memory: the maximum resident set size of one run.
peak_kb() { # REQUEST
  /usr/bin/time -v "$program" <"$1" 2>&1 >"$results/page.out" |
    sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p'
}
{
  for rows in "${sizes[@]}"; do
    echo "rows$rows $(stat -c %s "$pages/rows$rows.htm") $(peak_kb "$pages/rows$rows-$rare.req")"
    echo "common$rows $(stat -c %s "$pages/rows$rows.htm") $(peak_kb "$pages/rows$rows-$common.req")"
  done
  echo "single $(stat -c %s "$single") $(peak_kb "$pages/single.req")"
} >"$results/memory.txt"

python3 bench/report.py "$results" "$big" "${sizes[0]}" ${smoke:+--smoke} | tee "$results/table.md"

if [ -n "$plot" ]; then
  gnuplot -e "data='$results/scaling.dat'; out='$plot'" bench/plot.gp
  echo "Plot: $plot"
fi
