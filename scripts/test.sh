#!/usr/bin/env bash
# Builds everything and runs every test. Installs what it needs when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
bash scripts/test-windows.sh
# A smoke run of the benchmarks: they still build and run; their figures mean nothing here.
bash bench/run.sh --smoke >/dev/null
bash scripts/test-safety.sh
