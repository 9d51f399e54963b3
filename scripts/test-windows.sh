#!/usr/bin/env bash
# Cross-builds areasearch.exe and its tests for 64-bit Windows with mingw-w64
# into build-windows/ (or $WINDOWS_BUILD_DIR), runs every test under Wine and
# makes the release zip. Installs what it needs when missing.
#
# Wine runs in a fresh prefix in a temporary directory, removed at the end.
# Its server is started once and warmed up before the tests: a cold server
# holds each test's output pipe open for seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/packages.sh

mingw=g++-mingw-w64-x86-64-posix
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null &&
  ! apt-cache show "$mingw" >/dev/null 2>&1; then
  mingw=g++-mingw-w64-x86-64
fi
need_packages cmake make libgtest-dev python3 unicode-data "$mingw" wine wine64

build_dir=${WINDOWS_BUILD_DIR:-build-windows}
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/areasearch-wine.XXXXXX")
export WINEPREFIX TZ=UTC WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
stop_wine() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap stop_wine EXIT

started=$SECONDS
wineserver -p
wineboot -i </dev/null >/dev/null 2>&1
scripts/lib/wine-run.sh cmd.exe /c exit 0 </dev/null >/dev/null 2>&1
echo "Wine prefix ready in $((SECONDS - started)) s" >&2

cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build_dir" -j 2
# Wine now and then fails to start a test program at all (no output, a few
# milliseconds); such a test gets one more run. A test that fails twice fails.
ctest --test-dir "$build_dir" --output-on-failure -j 2 --repeat until-pass:2
(cd "$build_dir" && cpack -G ZIP >/dev/null && ls -1 ./*.zip)
