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

# Without a build, and without the programs the tests run, nothing else can run.
. scripts/lib/packages.sh
stage "the tests' programs (${TEST_PACKAGES[*]})" need_packages "${TEST_PACKAGES[@]}" || exit 1
stage "build (scripts/build.sh)" scripts/build.sh || exit 1
stage "ctest: unit, boundary, tools, servers, package" \
  ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
stage "Windows build under wine (scripts/test-windows.sh)" bash scripts/test-windows.sh
# A smoke run of the benchmarks: they still build and run; their figures mean nothing here.
# The micro-benchmarks' quick look runs as docs/performance.md prints it.
stage "benchmarks, smoke run (bench/run.sh --smoke)" bash -c 'bash bench/run.sh --smoke >/dev/null &&
  build-bench/bench/micro_benchmarks --benchmark_min_time=0.05 >/dev/null'
stage "sanitizers and fuzz corpora (scripts/test-safety.sh)" bash scripts/test-safety.sh
exit "$failed"
