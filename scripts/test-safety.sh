#!/usr/bin/env bash
# The safety half of the test command: the whole suite once more, built with
# AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/, then each
# fuzz target over its seed corpus (a regression run of seconds).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/packages.sh
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
# The web server and browser tests take minutes and run in build/ only; the
# process-boundary tests check the sanitized program's answers.
BUILD_DIR=build-asan scripts/build.sh -DAREASEARCH_SANITIZE=ON -DAREASEARCH_SERVER_TESTS=OFF
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
for target in form_decoder line_reader listing_reader whole_run site_query site_file site_rows; do
  fuzz/run.sh "$target" 0
done
