#!/usr/bin/env bash
# cmake --install puts the program in the CGI directory under the prefix; the Debian
# package that scripts/package.sh builds (as README.md and docs/deployment.md give the
# command) passes lintian, holds the program in /usr/lib/cgi-bin, hardened and dynamically
# linked, the guides in /usr/share/doc/areasearch; every copy answers the sample form.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
cd "$(dirname "$0")/../.."
. scripts/lib/packages.sh
need_packages dpkg-dev file lintian binutils
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

answer() { # PROGRAM: the page for the sample form, run in the sample document root
  (cd examples/htdocs &&
    printf 'search=editor&area=Utilities&listing=utils.htm&base=%%2F&dir=areas' | "$1")
}
expected=$(answer "$build/src/areasearch" | sha256sum)

cmake --install "$build" --prefix "$work/prefix" >/dev/null
[ -x "$work/prefix/lib/cgi-bin/areasearch" ] || fail "not installed in lib/cgi-bin"
[ "$(answer "$work/prefix/lib/cgi-bin/areasearch" | sha256sum)" = "$expected" ] ||
  fail "the installed program answers differently"

# The command as printed; it runs lintian and fails on any error or warning.
deb=$(bash scripts/package.sh 2>"$work/package.log") || {
  cat "$work/package.log" >&2
  exit 1
}
echo "bash scripts/package.sh: $deb, lintian clean of errors and warnings"
info=$(dpkg-deb --info "$deb")
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
grep -q '^ Package: areasearch$' <<<"$info" || fail "no package name"
grep -q '^ Maintainer: .*<.*@.*>$' <<<"$info" || fail "no maintainer address"
for file in usr/lib/cgi-bin/areasearch usr/bin/areasearch-check usr/bin/areasearch-form \
  usr/bin/areasearch-listing usr/share/man/man1/areasearch.1.gz \
  usr/share/man/man1/areasearch-check.1.gz usr/share/man/man1/areasearch-form.1.gz \
  usr/share/man/man1/areasearch-listing.1.gz usr/share/doc/areasearch/copyright \
  usr/share/doc/areasearch/changelog.Debian.gz usr/share/doc/areasearch/README.md \
  usr/share/doc/areasearch/deployment.md; do
  grep -qx "./$file" <<<"$contents" || fail "the package lacks /$file"
done
# The description names every tool the package holds.
description=$(dpkg-deb --field "$deb" Description)
for tool in $(grep -o 'usr/bin/areasearch-[a-z]*$' <<<"$contents"); do
  grep -qw "${tool#usr/bin/}" <<<"$description" || fail "the description does not name ${tool#usr/bin/}"
done
grep -qw three <<<"$description" || fail "the description does not say three tools"
dpkg-deb --extract "$deb" "$work/root"
[ "$(answer "$work/root/usr/lib/cgi-bin/areasearch" | sha256sum)" = "$expected" ] ||
  fail "the packaged program answers differently"
for program in usr/lib/cgi-bin/areasearch usr/bin/areasearch-check usr/bin/areasearch-form \
  usr/bin/areasearch-listing; do
  path=$work/root/$program
  grep -q 'Type: *DYN' <<<"$(readelf -h "$path")" || fail "/$program is not position-independent"
  grep -q GNU_RELRO <<<"$(readelf -lW "$path")" || fail "/$program has no RELRO segment"
  grep -q BIND_NOW <<<"$(readelf -d "$path")" || fail "/$program is not bound at start-up"
  grep -q NEEDED <<<"$(readelf -d "$path")" || fail "/$program is statically linked"
  grep -q '\.symtab' <<<"$(readelf -S "$path")" && fail "/$program is not stripped"
  grep -q __stack_chk_fail <<<"$(nm -D "$path")" || fail "/$program has no stack protector"
done
[ "$failures" -eq 0 ] || exit 1
echo "cmake --install: PREFIX/lib/cgi-bin/areasearch; package $(basename "$deb") holds" \
  "/usr/lib/cgi-bin/areasearch (hardened, dynamic, stripped) and the guides"
