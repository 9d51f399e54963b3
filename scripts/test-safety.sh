#!/usr/bin/env bash
# The safety half of the test command: the whole suite once more, built with
# AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/, then each
# fuzz target over its seed corpus (a regression run of seconds).
#   scripts/test-safety.sh [suite|fuzz]   one half alone; both when none is named
# Every part runs even after one fails; the failed ones are named at the end.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/packages.sh
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" || exit 1
part=${1:-all}
case $part in
  all | suite | fuzz) ;;
  *)
    echo "usage: scripts/test-safety.sh [suite|fuzz]" >&2
    exit 2
    ;;
esac
failed=()
if [ "$part" != fuzz ]; then
  # The web server and browser tests take minutes and run in build/ only; the
  # process-boundary tests check the sanitized program's answers.
  if ! BUILD_DIR=build-asan scripts/build.sh -DAREASEARCH_SANITIZE=ON -DAREASEARCH_SERVER_TESTS=OFF; then
    failed+=("sanitized build")
  elif ! ctest --test-dir build-asan --output-on-failure -j "$(nproc)"; then
    failed+=("sanitized suite")
  fi
fi
if [ "$part" != suite ]; then
  for target in form_decoder line_reader listing_reader whole_run site_query site_file site_rows; do
    fuzz/run.sh "$target" 0 || failed+=("fuzz corpus $target")
  done
fi
if [ ${#failed[@]} -ne 0 ]; then
  printf 'failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
