#!/usr/bin/env bash
# cmake --install puts the program in the CGI directory under the prefix, and the Debian
# package that cpack builds holds it in /usr/lib/cgi-bin; both copies answer the sample form.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
cd "$(dirname "$0")/../.."
. scripts/lib/packages.sh
need_packages dpkg-dev
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

answer() { # PROGRAM: the page for the sample form, run in the sample document root
  (cd examples/htdocs &&
    printf 'search=editor&area=Utilities&listing=utils.htm&base=%%2F&dir=areas' | "$1")
}
expected=$(answer "$build/src/areasearch" | sha256sum)

cmake --install "$build" --prefix "$work/prefix" >/dev/null
[ -x "$work/prefix/lib/cgi-bin/areasearch" ] || { echo "not installed in lib/cgi-bin" >&2; exit 1; }
[ "$(answer "$work/prefix/lib/cgi-bin/areasearch" | sha256sum)" = "$expected" ]

(cd "$build" && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$work"/package/areasearch_*.deb)
info=$(dpkg-deb --info "$deb")
contents=$(dpkg-deb --contents "$deb")
grep -q '^ Package: areasearch$' <<<"$info"
grep -q ' ./usr/lib/cgi-bin/areasearch$' <<<"$contents"
dpkg-deb --extract "$deb" "$work/root"
[ "$(answer "$work/root/usr/lib/cgi-bin/areasearch" | sha256sum)" = "$expected" ]
echo "cmake --install: PREFIX/lib/cgi-bin/areasearch; package $(basename "$deb") holds /usr/lib/cgi-bin/areasearch"
