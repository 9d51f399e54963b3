#!/usr/bin/env bash
# Builds everything and runs every test. Installs what it needs when missing.
# Ends with a summary of each stage (passed or failed, and its time); fails when any fails.
set -uo pipefail
cd "$(dirname "$0")/.."
summary=()
failed=0

# Runs one stage: NAME COMMAND...
stage() {
  local name=$1 started=$SECONDS status
  shift
  echo "=== $name" >&2
  "$@"
  status=$?
  local verdict=passed
  if [ "$status" -ne 0 ]; then
    verdict="FAILED (exit $status)"
    failed=1
  fi
  summary+=("$(printf '%-44s %-18s %4d s' "$name" "$verdict" $((SECONDS - started)))")
  return "$status"
}

report() {
  echo >&2
  echo "=== Summary" >&2
  printf '%s\n' "${summary[@]}" >&2
  if [ "$failed" -eq 0 ]; then
    echo "All stages passed in $SECONDS s." >&2
  else
    echo "Some stages FAILED ($SECONDS s)." >&2
  fi
}
trap report EXIT

# Records a stage that could not run: NAME WHY.
skipped() {
  failed=1
  summary+=("$(printf '%-44s %-18s %4d s' "$1" "skipped: $2" 0)")
}

# Every stage runs even after one fails, but for the one that needs the
# build in build/; the summary names each that failed.
. scripts/lib/packages.sh
stage "the tests' programs (${TEST_PACKAGES[*]})" need_packages "${TEST_PACKAGES[@]}"
if stage "build (scripts/build.sh)" scripts/build.sh; then
  stage "ctest: unit, boundary, tools, servers, package" \
    ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
else
  skipped "ctest: unit, boundary, tools, servers, package" "no build"
fi
stage "Windows build under wine (scripts/test-windows.sh)" bash scripts/test-windows.sh
# A smoke run of the benchmarks: they still build and run; their figures mean nothing here.
# The micro-benchmarks' quick look runs as docs/performance.md prints it.
stage "benchmarks, smoke run (bench/run.sh --smoke)" bash -c 'bash bench/run.sh --smoke >/dev/null &&
  build-bench/bench/micro_benchmarks --benchmark_min_time=0.05 >/dev/null &&
  bash bench/growth.sh --smoke >/dev/null'
stage "sanitizers (scripts/test-safety.sh suite)" bash scripts/test-safety.sh suite
stage "fuzz corpora (scripts/test-safety.sh fuzz)" bash scripts/test-safety.sh fuzz
exit "$failed"
