#!/usr/bin/env bash
# The Unicode tables' input is pinned: a configure against a Unicode Character Database of
# another version, or without one, stops with a message that names the expected and the
# found version; the generator refuses one as well, should the files change after the
# configure. Usage: unicode_version_test.sh SOURCE_DIR UCD_DIR
set -euo pipefail
source_dir=$1
ucd=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

expected=$(sed -n 's/^set(AREASEARCH_UNICODE_VERSION \([0-9.]*\))$/\1/p' \
  "$source_dir/src/webtext/CMakeLists.txt")
[ -n "$expected" ] || fail "no AREASEARCH_UNICODE_VERSION in src/webtext/CMakeLists.txt"
[ "$(head -1 "$ucd/CaseFolding.txt")" = "# CaseFolding-$expected.txt" ] ||
  fail "the build machine's database is not of $expected"

# A copy of the database that says it is of another version.
mkdir "$work/ucd"
cp "$ucd/UnicodeData.txt" "$ucd/CaseFolding.txt" "$ucd/PropList.txt" "$ucd/Scripts.txt" "$work/ucd"
for name in CaseFolding PropList Scripts; do
  sed -i "1s/.*/# $name-14.0.0.txt/" "$work/ucd/$name.txt"
done

# cmake wraps its messages: the words are looked for with the lines joined.
configure() {
  cmake -S "$source_dir" -B "$work/build" -DAREASEARCH_BUILD_TESTS=OFF "$@" >"$work/out" 2>&1
}
said() { tr -s '\n ' '  ' <"$work/out" | grep -qF "$1"; }
if configure -DAREASEARCH_UCD_DIR="$work/ucd"; then fail "a configure against 14.0.0 passed"; fi
said "is of version '14.0.0'; this source tree expects $expected." ||
  { cat "$work/out" >&2; fail "the configure's message names no versions"; }

rm -rf "$work/build"
if configure -DAREASEARCH_UCD_DIR="$work/none"; then fail "a configure without a database passed"; fi
said "The Unicode Character Database $expected is needed" ||
  { cat "$work/out" >&2; fail "the configure's message for a missing database"; }

generator=$source_dir/src/webtext/generate/text_tables.py
if python3 "$generator" unicode "$work/ucd" "$expected" "$work/t.cc" "$work/t.h" 2>"$work/out"; then
  fail "the generator took 14.0.0"
fi
said "of version 14.0.0; this source tree expects $expected" ||
  { cat "$work/out" >&2; fail "the generator's message names no versions"; }
[ ! -e "$work/t.cc" ] || fail "the generator wrote tables from 14.0.0"
echo "unicode version pinned to $expected: passed"
