#!/usr/bin/env bash
# Process-boundary tests of areasearch-check --site and areasearch-form --site.
# Usage: site_tools_test.sh AREASEARCH_CHECK AREASEARCH_FORM
set -uo pipefail
export LC_ALL=C
# The programs as absolute paths: the tests run them from the fixtures' directory.
check=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
form=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
here=$(cd "$(dirname "$0")" && pwd)
expected=$here/expected
unset AREASEARCH_ROOT DOCUMENT_ROOT
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs a command in the site fixtures' directory; sets $out, $err and $code.
run() {
  (cd "$here/site" && "$@") >"$work/out" 2>"$work/err"
  code=$?
  out=$work/out
  err=$(cat "$work/err")
}

# Compares the output with an expected file.
same() {
  cmp -s "$out" "$expected/$1" || {
    fail "$2: output differs from $1"
    diff "$expected/$1" "$out" >&2
  }
}

# --- areasearch-check --site -------------------------------------------------
# A good site file: every area's listing checked as a listing named on the
# command line is, in file order.
run "$check" --site site.conf
[ "$code" = 1 ] || fail "check --site site.conf: exit code $code, want 1 (the upper area warns)"
same site_check.txt "check --site site.conf"
[ -z "$err" ] || fail "check --site site.conf: standard error: $err"
(cd "$here/site" && "$check" ../fixtures/clean.htm ../fixtures/lower_case.htm) >"$work/direct"
head -c "$(wc -c <"$work/direct")" "$out" | cmp -s "$work/direct" - ||
  fail "check --site does not check the listings as check does"
# Then what site search makes of each area's dates: the clean area's day-month-year dates
# read as its "dates = dmy" says, the upper area's not in the default year-month-day order.
tail -n +"$(($(wc -l <"$work/direct") + 1))" "$out" >"$work/dates"
printf '%s\n' "" "area clean: 3 of 3 rows have a date read as dmy" \
  "area upper: 0 of 3 rows have a date read as ymd" \
  'area upper: warning: fewer than 9 in 10 rows have a date that site search reads as ymd (the row "editor.zip" has the date "12-01-97"): such rows never show in a what'"'"'s-new list and sort last by date; if the page writes its dates in another order, set "dates = mdy" or "dates = dmy" in the area'"'"'s section' |
  cmp -s - "$work/dates" || fail "check --site: the dates lines: $(cat "$work/dates")"

# Listings that together hold more than max_bytes.
printf 'title = T\nmax_bytes = 100\n[area a]\ntitle = A\nlisting = %s\nurl = /a\ndates = dmy\n' \
  "$here/fixtures/clean.htm" >"$work/small.conf"
run "$check" --site "$work/small.conf"
[ "$code" = 1 ] || fail "check --site small.conf: exit code $code, want 1"
size=$(wc -c <"$here/fixtures/clean.htm")
grep -qxF "warning: the listings hold $size bytes together, more than max_bytes (100): every search of all areas leaves out the areas past it; raise max_bytes in the site file" "$out" ||
  fail "check --site small.conf: $(tail -n 2 "$out")"

# Every error of a site file with its line, then the good areas' listings.
run "$check" --site errors.conf
[ "$code" = 2 ] || fail "check --site errors.conf: exit code $code, want 2 (a listing is missing)"
same site_check_errors.txt "check --site errors.conf"

# Site file errors and a clean listing (named by its absolute path): exit 1.
printf 'title = T\n[area a]\ntitle = A\nlisting = %s\nurl = /a\nurl = /b\n' "$here/fixtures/clean.htm" \
  >"$work/twice.conf"
run "$check" --site "$work/twice.conf"
[ "$code" = 1 ] || fail "check --site twice.conf: exit code $code, want 1"
grep -qx "$work/twice.conf:6: setting \"url\" is given twice in this section (first on line 5)" "$out" ||
  fail "check --site twice.conf: $(cat "$out")"

# A site file that cannot be read is line 0.
run "$check" --site nosuch.conf
[ "$code" = 1 ] || fail "check --site nosuch.conf: exit code $code, want 1"
grep -q '^nosuch.conf:0: cannot be read: ' "$out" || fail "check --site nosuch.conf: $(cat "$out")"

# The command line.
for args in "--site" "--site site.conf ../fixtures/clean.htm" "--json --site site.conf"; do
  # shellcheck disable=SC2086
  run "$check" $args
  [ "$code" = 2 ] || fail "check $args: exit code $code, want 2"
  [ -s "$out" ] && fail "check $args: wrote $(cat "$out")"
  [[ $err == areasearch-check:* ]] || fail "check $args: standard error: $err"
done
run "$check" --help
grep -q -- '--site SITEFILE' "$out" || fail "check --help does not show --site"

# --- areasearch-form --site ---------------------------------------------------
run "$form" --site site.conf
[ "$code" = 0 ] || fail "form --site site.conf: exit code $code: $err"
same site_form.txt "form --site site.conf"
run "$form" --action '/cgi-bin/area search?x="1"' --site site.conf
[ "$code" = 0 ] || fail "form --site --action: exit code $code: $err"
grep -qF '<form method="GET" action="/cgi-bin/area search?x=&quot;1&quot;" accept-charset="UTF-8" role="search">' \
  "$out" || fail "form --site --action: $(head -n 1 "$out")"

run "$form" --site errors.conf
[ "$code" = 2 ] || fail "form --site errors.conf: exit code $code, want 2"
[ -s "$out" ] && fail "form --site errors.conf wrote a form"
[ "$err" = "$(sed 's/^/areasearch-form: /' "$expected/site_errors.txt")" ] ||
  fail "form --site errors.conf: standard error: $err"

for args in "--site" "--site site.conf --page" "--site site.conf --title T"; do
  # shellcheck disable=SC2086
  run "$form" $args
  [ "$code" = 2 ] || fail "form $args: exit code $code, want 2"
  [[ $err == areasearch-form:* ]] || fail "form $args: standard error: $err"
done
run "$form" --help
grep -q -- '--site SITEFILE' "$out" || fail "form --help does not show --site"

[ "$failures" = 0 ] || {
  echo "$failures failure(s)" >&2
  exit 1
}
echo "site tools: all passed"
