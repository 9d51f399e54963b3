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
# A second install, as an upgrade of a live site: the program goes in beside and is renamed
# over the old one, whose file (held open here, as a running request holds it) is untouched.
live=$work/prefix/lib/cgi-bin/areasearch
exec 9<"$live"
before=$(stat -L -c %i /proc/self/fd/9)
cmake --install "$build" --prefix "$work/prefix" >/dev/null
[ "$(stat -c %i "$live")" != "$before" ] ||
  fail "cmake --install wrote over the program in place instead of beside and renamed"
cmp -s /proc/self/fd/9 "$build/src/areasearch" || fail "the old program's file was changed"
exec 9<&-
[ -z "$(ls -A "$work/prefix/lib/cgi-bin" | grep -vx areasearch)" ] ||
  fail "cmake --install left files beside the program: $(ls -A "$work/prefix/lib/cgi-bin")"
[ "$("$live" --version)" = "areasearch $(sed -n 's/^project(areasearch VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" ] ||
  fail "the installed program's --version: $("$live" --version)"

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
  usr/bin/areasearch-index usr/share/man/man1/areasearch-index.1.gz \
  usr/bin/areasearch-listing usr/share/man/man1/areasearch.1.gz \
  usr/share/man/man1/areasearch-check.1.gz usr/share/man/man1/areasearch-form.1.gz \
  usr/share/man/man1/areasearch-listing.1.gz usr/share/doc/areasearch/copyright \
  usr/share/doc/areasearch/changelog.Debian.gz usr/share/doc/areasearch/README.md \
  usr/share/doc/areasearch/deployment.md usr/share/doc/areasearch/site-search.md \
  usr/share/doc/areasearch/images/site-search-390.png \
  usr/share/doc/areasearch/images/site-search-1280.png \
  usr/share/doc/areasearch/examples/site.conf usr/share/doc/areasearch/examples/htdocs/index.html \
  usr/share/doc/areasearch/examples/htdocs/areas/utils.htm \
  usr/share/doc/areasearch/examples/htdocs/areas/utils/FILES.BBS; do
  grep -qx "./$file" <<<"$contents" || fail "the package lacks /$file"
done
# The description names every tool the package holds.
description=$(dpkg-deb --field "$deb" Description)
for tool in $(grep -o 'usr/bin/areasearch-[a-z]*$' <<<"$contents"); do
  grep -qw "${tool#usr/bin/}" <<<"$description" || fail "the description does not name ${tool#usr/bin/}"
done
grep -qw four <<<"$description" || fail "the description does not say four tools"
dpkg-deb --extract "$deb" "$work/root"
# The installed guides' sample site is whole: the site file searches the sample area.
docs=$work/root/usr/share/doc/areasearch
diff -r examples "$docs/examples" >/dev/null || fail "the packaged examples differ from examples/"
site_answer=$(cd "$docs/examples" && REQUEST_METHOD=GET QUERY_STRING='q=editor&format=json' \
  AREASEARCH_SITE=site.conf "$work/root/usr/lib/cgi-bin/areasearch")
grep -q '"total": *6' <<<"$site_answer" || fail "the packaged sample site does not find 6 files: ${site_answer:0:300}"
# areasearch(1) teaches site search, and names its configuration file.
man_text=$(gzip -dc "$work/root/usr/share/man/man1/areasearch.1.gz" | sed 's/\\-/-/g; s/\\&//g')
for word in 'SITE SEARCH' AREASEARCH_SITE 'site file' format=json /usr/share/doc/areasearch/site-search.md; do
  grep -qF -- "$word" <<<"$man_text" || fail "areasearch(1) does not say $word"
done
grep -qi 'no configuration file' <<<"$man_text" && fail "areasearch(1) still says it reads no configuration file"
[ "$(answer "$work/root/usr/lib/cgi-bin/areasearch" | sha256sum)" = "$expected" ] ||
  fail "the packaged program answers differently"
for program in usr/lib/cgi-bin/areasearch usr/bin/areasearch-check usr/bin/areasearch-form \
  usr/bin/areasearch-index usr/bin/areasearch-listing; do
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
