#!/usr/bin/env bash
# Builds the Debian package into build-deb/ (or $BUILD_DIR) and checks it with lintian.
# The package holds a dynamically linked program, as Debian wants its binaries; the
# static link of the default build is for running the program straight from build/.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/packages.sh
need_packages "${BUILD_PACKAGES[@]}" dpkg-dev file lintian
build_dir=${BUILD_DIR:-build-deb}
echo "Building the package in $build_dir/ ..." >&2
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DAREASEARCH_STATIC_LINK=OFF \
  -DAREASEARCH_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)" >&2
rm -f "$build_dir"/areasearch_*.deb
(cd "$build_dir" && cpack -G DEB) >&2
deb=$(ls "$build_dir"/areasearch_*.deb)
# Errors and warnings fail; root runs lintian only with a warning of its own, shut off here.
lintian --fail-on error,warning --allow-root "$deb" >&2
echo "$deb"
