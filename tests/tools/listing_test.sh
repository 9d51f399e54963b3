#!/usr/bin/env bash
# Process-boundary tests of areasearch-listing: description files in the style
# of real ones, each made into a page that the check finds clean, whose rows
# are the program's entries and whose searches find exactly the described
# files that hold the word; the sample area; the README's three commands.
# Usage: listing_test.sh AREASEARCH AREASEARCH_CHECK AREASEARCH_FORM AREASEARCH_LISTING
set -uo pipefail
export LC_ALL=C TZ=UTC
program=$1 check=$2 form=$3 listing=$4
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
fixtures=$here/listing
expected=$here/listing/expected
unset AREASEARCH_ROOT DOCUMENT_ROOT
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs a command; sets $out (stdout, as a file), $err (stderr) and $code.
run() {
  "$@" >"$work/out" 2>"$work/err"
  code=$?
  out=$work/out
  err=$(cat "$work/err")
}

# The Names of the entries that the program finds for a search of $2 in the
# area $1 under $work/areas, one a line, in page order.
found_names() {
  printf 'search=%s&area=T&listing=%s.htm&base=%%2F&dir=areas' "$2" "$1" |
    (cd "$work" && "$program") | tr -d '\r' |
    sed -n 's|^<A HREF="areas\\'"$1"'/\([^"]*\)" >.*|\1|p'
}

# A Name as the browser asks the server for it: "&amp;" decoded, then the
# percent escapes.
requested_file() {
  python3 -c 'import sys, urllib.parse; sys.stdout.buffer.write(urllib.parse.unquote_to_bytes(sys.argv[1].replace("&amp;", "&")))' "$1"
}

# --- every fixture: the page, the check, the program's entries and searches --
# Each case: area | options | exit code | word=names,... searched for (names
# as the page links them, with a blank between two; a comma between searches).
cases=(
  "comms||1|zmodem=telix351.zip qmodem45.zip lone.txt,hayes=at&amp;t.txt,caf=100%25.zip,row=rows.txt,fossil=Fossil.zip"
  "photos||1|zmodem=Read%20me%20first.txt telix.zip,russian=telix.zip,flyer=50%25%20off%20&amp;%20more.txt,caf=picture.jpg"
  "cyrillic|--charset CP866|0|zmodem=arj241.exe,norton=nc55.zip"
)
mkdir "$work/areas"
for case in "${cases[@]}"; do
  IFS='|' read -r area options want_code searches <<<"$case"
  cp -R "$fixtures/$area" "$work/areas/$area"
  find "$work/areas/$area" -type f -exec touch -d '1996-11-03 12:00:00' {} +
  # shellcheck disable=SC2086
  run "$listing" $options "$work/areas/$area"
  [ "$code" = "$want_code" ] || fail "$area: exit code $code, want $want_code: $err"
  cp "$out" "$work/areas/$area.htm"
  cmp -s "$out" "$expected/$area.htm" || {
    fail "$area: the page differs"
    diff "$expected/$area.htm" "$out" >&2
  }
  [ "${err//$work\/areas\//}" = "$(cat "$expected/$area.err")" ] || fail "$area: warnings: $err"
  # The page holds nothing that the search drops or that could break a row.
  LC_ALL=C grep -q $'[^\t\r -~]' "$out" && fail "$area: the page holds a byte outside ASCII"
  tr -d '\r\n' <"$out" | LC_ALL=C grep -q $'[\x01-\x1f]' && fail "$area: a control byte"
  grep -c $'\r$' "$out" | grep -qx "$(wc -l <"$out")" || fail "$area: a line without CR LF"

  # The check takes the page as the form names it, from the program's working directory.
  (cd "$work" && "$check" --json "areas/$area.htm" >"$work/check.json")
  check_code=$?
  # The check finds every file where the browser asks for it, escaped names included.
  [ "$check_code" = 0 ] || fail "$area: the check exits $check_code: $(cat "$work/check.json")"
  (cd "$work" && "$check" "areas/$area.htm" >"$work/check.out")
  out=$work/check.out
  rows=$(head -n 1 "$out" | grep -o '[0-9]* rows\?$' | grep -o '[0-9]*')
  # Every entry of the program is a file of the area, and every file is an entry.
  all=$(printf 'search=&area=T&listing=%s.htm&base=%%2F&dir=areas' "$area" | (cd "$work" && "$program"))
  [[ $all == *"Target not found"* ]] || fail "$area: an empty search finds entries"
  names=$(found_names "$area" e; found_names "$area" a; found_names "$area" o)
  listed=$(find "$work/areas/$area" -type f ! -name '.*' ! -iname files.bbs ! -iname descript.ion | wc -l)
  [ "$rows" = "$listed" ] || fail "$area: the check shows $rows rows, the area has $listed files"
  while IFS= read -r name; do
    [ -n "$name" ] || continue
    file=$(requested_file "$name")
    [ -f "$work/areas/$area/$file" ] || fail "$area: the entry $name names no file"
  done <<<"$names"
  IFS=',' read -ra words <<<"$searches"
  for search in "${words[@]}"; do
    word=${search%%=*} want=${search#*=}
    got=$(found_names "$area" "$word" | tr '\n' ' ')
    [ "$got" = "$want " ] || fail "$area: a search for $word finds '$got', want '$want '"
  done
done

# --- options -----------------------------------------------------------------
order=$work/order
mkdir "$order"
printf 'b.zip B\r\nC.ZIP C\r\na.zip A\r\n' >"$order/FILES.BBS"
for name in a.zip b.zip c.zip d.zip; do printf '%s' "$name" >"$order/$name"; done
touch -d '2001-01-01 12:00' "$order/a.zip"
touch -d '2003-03-03 12:00' "$order/b.zip"
touch -d '2002-02-02 12:00' "$order/c.zip"
touch -d '2002-02-02 12:00' "$order/d.zip"
rows_of() { tr -d '\r' <"$out" | sed -n 's|^<A HREF="order/\([^"]*\)">.*|\1|p' | tr '\n' ' '; }
for sort in "|b.zip c.zip a.zip d.zip " "--sort=listed|b.zip c.zip a.zip d.zip " \
  "--sort name|a.zip b.zip c.zip d.zip " "--sort date|b.zip c.zip d.zip a.zip "; do
  IFS='|' read -r options want <<<"$sort"
  # shellcheck disable=SC2086
  run "$listing" $options "$order"
  [ "$code" = 0 ] && [ "$(rows_of)" = "$want" ] || fail "order '$options': $(rows_of) ($code)"
done
run "$listing" "$order"
grep -q $'^<TD ALIGN=CENTER>2003-03-03\r$' "$out" || fail "the date of b.zip"
# Local time: noon UTC is the next day in Kiribati.
TZ=Pacific/Kiritimati run "$listing" "$order"
grep -q $'^<TD ALIGN=CENTER>2003-03-04\r$' "$out" || fail "the date is not local"
# The locale changes nothing.
run "$listing" --title 'Caf'$'\xc3\xa9' "$order"
cp "$out" "$work/c-locale.htm"
# Whatever locales this machine has, C.UTF-8 at least.
for locale in $(locale -a 2>/dev/null | grep -v '^C$\|^POSIX$' | head -n 5); do
  LC_ALL=$locale LANG=$locale run "$listing" --title 'Caf'$'\xc3\xa9' "$order"
  cmp -s "$out" "$work/c-locale.htm" || fail "the locale $locale changes the page"
done
grep -q $'^<TITLE>Caf&#233;</TITLE>\r$' "$work/c-locale.htm" || fail "the title"
run "$listing" --base 'http://files.example.org/my areas/' --title 'A & <B>' "$order"
grep -q $'^<BASE HREF="http://files.example.org/my%20areas/">\r$' "$out" || fail "--base"
grep -q $'^<H1>A &amp; &lt;B&gt;</H1>\r$' "$out" || fail "a title with markup"

# Descriptions from elsewhere, by the file's name; a second description file.
printf 'a.zip From elsewhere\\nsecond line\x04\xc2\r\n' >"$work/DESCRIPT.ION"
run "$listing" --descriptions "$work/DESCRIPT.ION" "$order"
[ "$code" = 0 ] && tr -d '\r' <"$out" | grep -A6 '>a.zip<' | grep -qx 'second line' ||
  fail "--descriptions: $code $err"
cp "$work/DESCRIPT.ION" "$order/descript.ion"
run "$listing" "$order"
[ "$code" = 1 ] && [[ $err == *"order/descript.ion is left out: the descriptions come from"*"order/FILES.BBS"* ]] ||
  fail "two description files: $code $err"
tr -d '\r' <"$out" | grep -qi 'descript.ion\|files.bbs' && fail "a description file is listed"
rm "$order/descript.ion"

# A directory name with a ".": the links would miss.
cp -R "$order" "$work/order.old"
run "$listing" "$work/order.old"
[ "$code" = 1 ] && [[ $err == *'holds a ".": the search links a file'* ]] || fail "a dotted name: $code"

# Refusals: nothing on standard output, exit code 2, a message.
refusals=(
  "$work/missing|cannot read the directory $work/missing: no such file or directory"
  "$order/a.zip|cannot read the directory $order/a.zip: not a directory"
  ".|give the directory by its name"
  "--descriptions $work/none $order|cannot read the descriptions $work/none: no such file or directory"
  "--descriptions $work $order|cannot read the descriptions $work: is a directory"
  "--charset latin1 $order|unknown character set latin1"
  "--sort size $order|unknown order size"
  "--frobnicate $order|unknown option --frobnicate"
  "$order $order|one directory only"
  "--title|--title needs a value"
  "|no directory given"
)
for refusal in "${refusals[@]}"; do
  IFS='|' read -r args message <<<"$refusal"
  # shellcheck disable=SC2086
  run "$listing" $args
  [ "$code" = 2 ] && [[ $err == "areasearch-listing: $message"* ]] && [ ! -s "$out" ] ||
    fail "refusal '$args': exit code $code, message $err"
done
chmod 000 "$order/FILES.BBS"
if ! cat "$order/FILES.BBS" >/dev/null 2>&1; then
  run "$listing" "$order"
  [ "$code" = 2 ] && [[ $err == *"cannot read the descriptions $order/FILES.BBS: permission denied" ]] ||
    fail "an unreadable FILES.BBS: $code $err"
fi
chmod 644 "$order/FILES.BBS"
run "$listing" --help
[ "$code" = 0 ] && grep -q '^Usage: areasearch-listing' "$out" || fail "--help"
run "$listing" --version
[ "$code" = 0 ] && grep -q '^areasearch-listing [0-9.]*$' "$out" || fail "--version"

# --- the sample area: the committed page is what the tool writes -------------
AREASEARCH_LISTING=$listing run bash "$repo/scripts/sample-listing.sh"
[ "$code" = 0 ] || fail "sample-listing.sh: exit code $code: $err"
cmp -s "$out" "$repo/examples/htdocs/areas/utils.htm" || {
  fail "examples/htdocs/areas/utils.htm is not what scripts/sample-listing.sh writes"
  diff "$repo/examples/htdocs/areas/utils.htm" "$out" >&2
}
grep -qF 'bash scripts/sample-listing.sh' "$repo/docs/sample-area.md" ||
  fail "docs/sample-area.md does not name scripts/sample-listing.sh"

# --- README: a new area in three commands, run exactly as printed -----------
readme_commands=$(grep -A2 '^    areasearch-listing ' "$repo/README.md" | sed 's/^    //')
[ "$(wc -l <<<"$readme_commands")" = 3 ] || fail "README: the three commands are not found"
while IFS= read -r command; do
  grep -qxF "$command" "$repo/docs/man/areasearch-listing.1.scd" ||
    fail "the man page's example differs from README: $command"
done <<<"$readme_commands"
site=$work/site
mkdir -p "$site/areas/fonts" "$work/bin"
ln -s "$listing" "$work/bin/areasearch-listing"
ln -s "$form" "$work/bin/areasearch-form"
ln -s "$check" "$work/bin/areasearch-check"
printf 'INCONSO.ZIP   Inconsolata, a monospace font for code\r\n' >"$site/areas/fonts/FILES.BBS"
printf '%s\r\n' 'DEJAVU.ZIP    DejaVu Sans Mono, monospace, with Cyrillic' \
  '              | and Greek letters' >>"$site/areas/fonts/FILES.BBS"
printf 'font one' >"$site/areas/fonts/inconso.zip"
printf 'font two' >"$site/areas/fonts/dejavu.zip"
printf 'font three' >"$site/areas/fonts/terminus.zip"
(cd "$site" && PATH=$work/bin:$PATH bash -e -o pipefail -c "$readme_commands") >"$work/readme.out" 2>&1 ||
  fail "README: the commands fail: $(cat "$work/readme.out")"
[ -s "$site/areas/fonts.htm" ] && [ -s "$site/fonts.html" ] || fail "README: no page or form"
grep -q 'areas/fonts.htm: 3 rows' "$work/readme.out" || fail "README: the check: $(cat "$work/readme.out")"
! grep -q warning "$work/readme.out" || fail "README: warnings: $(cat "$work/readme.out")"
page=$(cd "$site" && "$form" --title Fonts --listing fonts.htm --base / --dir areas --request monospace | "$program")
for want in 'Found 2 matching' '<A HREF="areas\fonts/inconso.zip" >inconso.zip</A>' \
  '<A HREF="areas\fonts/dejavu.zip" >dejavu.zip</A>'; do
  [[ $page == *"$want"* ]] || fail "README: the search lacks $want"
done

[ "$failures" = 0 ] && echo "all listing tests passed"
exit $((failures > 0))
