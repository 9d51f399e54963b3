#!/usr/bin/env bash
# Runs one fuzz target for a given time: fuzz/run.sh TARGET SECONDS
# TARGET is form_decoder, line_reader, listing_reader, whole_run, site_query,
# site_file or site_rows. With SECONDS 0 every input of the target's corpus runs
# once: a regression run. The work of each target is linear in its input: in a
# regression run every input has 5 seconds, and a seed of a megabyte takes about
# one under the sanitizers; while fuzzing, inputs are at most 8 KB and each has
# 1 second, some ten times what the slowest takes, so that a cost that grows
# faster than the input (9 seconds for an 8 KB page of marks, once) is a finding.
# New inputs land in build-fuzz/corpus/TARGET, findings in
# build-fuzz/findings/; copy the worth-keeping ones into fuzz/corpus/TARGET.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/packages.sh
need_packages cmake make clang-14 libclang-rt-14-dev python3 unicode-data
if [ $# -ne 2 ]; then
  echo "usage: fuzz/run.sh TARGET SECONDS" >&2
  exit 2
fi
target=$1
seconds=$2
build=${FUZZ_BUILD_DIR:-build-fuzz}
cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 2 --target "${target}_fuzz" >/dev/null
exe=$build/${target}_fuzz
seeds=fuzz/corpus/$target
if [ "$seconds" = 0 ]; then
  if ! log=$("$exe" -timeout=5 "$seeds"/* 2>&1); then
    printf '%s\n' "$log" | tail -40 >&2
    echo "fuzz regression failed: $target" >&2
    exit 1
  fi
  echo "fuzz regression passed: $target, $(ls "$seeds" | wc -l) inputs"
  exit 0
fi
mkdir -p "$build/corpus/$target" "$build/findings"
exec "$exe" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -max_len=8192 \
  -print_final_stats=1 -artifact_prefix="$build/findings/$target-" "$build/corpus/$target" "$seeds"
