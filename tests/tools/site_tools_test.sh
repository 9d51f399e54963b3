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
# The pages' pitfalls are the ones check finds in them; the rows show site search's texts
# and links instead of the classic ones.
(cd "$here/site" && "$check" ../fixtures/clean.htm ../fixtures/lower_case.htm) >"$work/direct"
pitfalls() { grep ': warning: ' "$1" | grep -v -e 'the first "\." of the listing path' -e 'site search links' -e '^area '; }
[ "$(pitfalls "$work/direct")" = "$(pitfalls "$out")" ] ||
  fail "check --site does not find the pitfalls check finds"
grep -qF '../fixtures/clean.htm:9: row: Name "editor.zip", Date "12-01-97", Size "1234567", Link "/areas/files/editor.zip", 1 description line' "$out" ||
  fail "check --site does not show site search's link"
# Then what site search makes of each area's dates: the clean area's day-month-year dates
# read as its "dates = dmy" says, the upper area's not in the default year-month-day order.
tail -n 4 "$out" >"$work/dates"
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

# Values that lead visitors off the site or break the pages: every one named with its line.
printf 'title = T\x1b[2J\nmax_bytes = 17179869184G\n[area a]\ntitle = A\nlisting = %s\nurl = /\\evil.example/\n[area b]\ntitle = B\nlisting = %s\nurl = http://u:p@files.example.org/b.htm\ncharset = IBM437 # old\n' \
  "$here/fixtures/clean.htm" "$here/fixtures/clean.htm" >"$work/hostile.conf"
run "$check" --site "$work/hostile.conf"
[ "$code" = 1 ] || fail "check --site hostile.conf: exit code $code, want 1"
[ "$(grep "^$work/hostile.conf:" "$out" | sed "s|^$work/||")" = 'hostile.conf:1: bad value of title: it holds U+001B, a control character or noncharacter, which no value may hold
hostile.conf:2: bad value of max_bytes: a number of bytes above 0 and at most 2^63 (8589934592G), with K, M or G allowed
hostile.conf:6: bad value of url: it holds "\", which browsers read as "/"; write "/" where it is meant
hostile.conf:10: bad value of url: a user name or password (before "@") has no place in a link visitors follow; give the host alone
hostile.conf:11: bad value of charset: windows-1252 (also CP1252 or ISO-8859-1), CP437 (IBM437), CP850 (IBM850) or CP866 (IBM866) (a "#" after a value is part of it: a comment stands on a line of its own, "#" its first non-blank byte)' ] ||
  fail "check --site hostile.conf: $(cat "$out")"

# A site file that cannot be read is line 0.
run "$check" --site nosuch.conf
[ "$code" = 1 ] || fail "check --site nosuch.conf: exit code $code, want 1"
grep -q '^nosuch.conf:0: cannot be read: ' "$out" || fail "check --site nosuch.conf: $(cat "$out")"

# --- A site's life: an area renamed, its page's links left behind ---------------
# From a directory with a blank and a ".", as an operator's may be.
life="$work/my site.d"
mkdir -p "$life/areas/mods" "$life/htdocs"
page() { # page TARGET: a listing of one row that links TARGET
  printf '<HTML>\r\n<HEAD>\r\n<TITLE>Mods</TITLE>\r\n</HEAD>\r\n<BODY>\r\n<TABLE>\r\n<TR>\r\n'
  printf '<TD ALIGN=LEFT>\r\n<A HREF="%s" >tune.mod</A>\r\n<TD ALIGN=CENTER>1997-03-01\r\n' "$1"
  printf '<TD ALIGN=RIGHT>1234\r\n<TD ALIGN=LEFT>\r\nA tune for K&ouml;ln\r\n<TR>\r\n</TABLE>\r\n</BODY>\r\n</HTML>\r\n'
}
page music/tune.mod >"$life/areas/mods.htm"
: >"$life/areas/mods/tune.mod"
printf 'title = Life\n[area mods]\ntitle = Mods\nlisting = areas/mods.htm\nurl = /areas/mods.htm\naliases = music\n' \
  >"$life/site.conf"
runs() { # runs ARGS...: the check in the site's directory
  (cd "$life" && "$check" "$@") >"$work/out" 2>"$work/err"
  code=$?
  out=$work/out
  err=$(cat "$work/err")
}
runs --site site.conf
[ "$code" = 1 ] || fail "check --site after a rename: exit code $code, want 1"
want='areas/mods.htm:9: warning: site search links this row to "/areas/music/tune.mod", but no file "areas/music/tune.mod" stands beside the listing page, as the area'"'"'s url places it (name the web server'"'"'s document root with --document-root): a visitor who follows the link gets "404 Not Found"; put the file there, or correct the row'"'"'s link (the anchor'"'"'s target, or the page'"'"'s <BASE HREF>)'
grep -qxF "$want" "$out" || fail "check --site after a rename: $(cat "$out")"
grep -qxF 'areas/mods.htm:9: row: Name "tune.mod", Date "1997-03-01", Size "1234", Link "/areas/music/tune.mod", 1 description line' "$out" ||
  fail "check --site after a rename: the row: $(cat "$out")"
page mods/tune.mod >"$life/areas/mods.htm"
runs --site site.conf
[ "$code" = 0 ] || fail "check --site with the links mended: exit code $code: $(cat "$out")"
# A wrong url passes beside the listing, but not under the document root named.
sed -i 's|^url = .*|url = /area/mods.htm|' "$life/site.conf"
runs --site site.conf --document-root .
[ "$code" = 1 ] || fail "check --site --document-root with a wrong url: exit code $code"
grep -qF 'areas/mods.htm: warning: the area'"'"'s url "/area/mods.htm" reaches no file "./area/mods.htm" beneath the document root "."' "$out" ||
  fail "check --site --document-root with a wrong url: $(cat "$out")"
grep -qF 'areas/mods.htm:9: warning: site search links this row to "/area/mods/tune.mod", but no file "./area/mods/tune.mod" stands beneath the document root "."' "$out" ||
  fail "check --site --document-root with a wrong url: the row: $(cat "$out")"
sed -i 's|^url = .*|url = /areas/mods.htm|' "$life/site.conf"
runs --site site.conf --document-root "$life/"
[ "$code" = 0 ] || fail "check --site --document-root DIR/: exit code $code: $(cat "$out")"
runs --site site.conf --document-root "$life/htdocs"
[ "$code" = 1 ] || fail "check --site --document-root elsewhere: exit code $code"
# A page the web server's account cannot read: what site search's visitors meet.
chmod 600 "$life/areas/mods.htm"
runs --site site.conf
grep -qxF 'areas/mods.htm: warning: other users cannot read the page (mode 0600): the web server usually runs as another account (www-data, nobody), which cannot open it, so site search passes the area over, and its visitors read that the area could not be searched; allow it with chmod o+r areas/mods.htm' "$out" ||
  fail "check --site, a closed page: $(cat "$out")"
chmod 644 "$life/areas/mods.htm"
# --summary and --json with --site; a missing listing names its area and line.
printf '[area gone]\ntitle = Gone\nlisting = areas/gone.htm\nurl = /areas/gone.htm\n' >>"$life/site.conf"
runs --summary --site site.conf
[ "$code" = 2 ] || fail "check --summary --site: exit code $code"
[ "$(cat "$out")" = 'mods: areas/mods.htm: 1 row, 0 warnings
gone: areas/gone.htm: error: no file stands at this path' ] || fail "check --summary --site: $(cat "$out")"
runs --site site.conf
grep -qxF 'areas/gone.htm: error: no file stands at this path (area "gone" of site.conf:7)' "$out" ||
  fail "check --site, a missing listing: $(cat "$out")"
printf 'colour = red\n' >>"$life/site.conf"
runs --json --site site.conf
[ "$code" = 2 ] || fail "check --json --site: exit code $code"
same site_check_json.txt "check --json --site"

# The command line.
for args in "--site" "--site site.conf ../fixtures/clean.htm" "--json --summary --site site.conf" \
  "--files . --site site.conf" "--document-root . ../fixtures/clean.htm" "--site site.conf --document-root="; do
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

# --page writes a whole page around the site form; every character above ASCII is a
# character reference, so the form can be pasted into a windows-1252 page.
run "$form" --site site.conf --page
[ "$code" = 0 ] || fail "form --site --page: exit code $code: $err"
same site_form_page.txt "form --site --page"
printf 'title = K\xc3\xb6ln \xe2\x82\xac \xf0\x9f\x98\x80 & co\n[area a]\ntitle = Caf\xc3\xa9\nlisting = a.htm\nurl = /a.htm\n' \
  >"$work/utf8.conf"
run "$form" --site "$work/utf8.conf"
[ "$code" = 0 ] || fail "form --site utf8.conf: exit code $code: $err"
LC_ALL=C grep -q '[^ -~]' "$out" && fail "form --site utf8.conf writes bytes above ASCII: $(cat "$out")"
grep -qxF '<label for="site-search-q">Search K&#246;ln &#8364; &#128512; &amp; co</label>' "$out" &&
  grep -qxF '<option value="a">Caf&#233;</option>' "$out" || fail "form --site utf8.conf: $(cat "$out")"
# The classic form's page links site search where asked.
run "$form" --title Tools --listing tools.htm --base / --dir areas --page --site-search
[ "$code" = 0 ] || fail "form --page --site-search: exit code $code: $err"
grep -qxF '<p><a href="/cgi-bin/areasearch">Search every area: names and descriptions, any words</a></p>' "$out" ||
  fail "form --page --site-search: $(cat "$out")"
run "$form" --title Tools --listing tools.htm --base / --dir areas --page
grep -qF 'Search every area' "$out" && fail "form --page links site search unasked"

for args in "--site" "--site site.conf --site-search" "--site site.conf --title T" \
  "--title T --listing t.htm --base / --dir areas --site-search"; do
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
