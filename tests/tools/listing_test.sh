#!/usr/bin/env bash
# Process-boundary tests of areasearch-listing: description files in the style
# of real ones, each made into a page that the check finds clean but for the
# rows without a description, of which both tools warn, whose rows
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
  # The check finds every file where the browser asks for it, escaped names included; it
  # warns only of the rows that no search finds, the very rows the listing warned of.
  undescribed=$(grep -c 'has no description in\|is described without text' <<<"$err")
  [ "$check_code" = $((undescribed > 0)) ] ||
    fail "$area: the check exits $check_code: $(cat "$work/check.json")"
  [ "$(grep -c '"kind": "no-description"' "$work/check.json")" = "$undescribed" ] &&
    [ "$(grep -c '"kind": ' "$work/check.json")" = "$undescribed" ] ||
    fail "$area: the check warns otherwise than of $undescribed rows without a description: $(cat "$work/check.json")"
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
  # With the form's base URL, the check shows for each row the URL that a browser makes of
  # the program's link, escaped names included.
  urls=$(cd "$work" && "$check" --base / "areas/$area.htm" | sed -n 's|.*, URL "\([^"]*\)", .*|\1|p')
  while IFS= read -r name; do
    [ -n "$name" ] || continue
    url=$(python3 -c 'import html, sys; print("/areas/" + sys.argv[1] + "/" + html.unescape(sys.argv[2]))' "$area" "$name")
    grep -qxF "$url" <<<"$urls" || fail "$area: the check shows no URL $url: $urls"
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
# d.zip, described nowhere, gets a row all the same, and a warning.
undescribed_d="areasearch-listing: warning: $order/d.zip has no description in $order/FILES.BBS: its row has none, and the area's search looks only at descriptions, so no search of the area finds it (site search finds it by its name alone); describe it in $order/FILES.BBS"
for sort in "|b.zip c.zip a.zip d.zip " "--sort=listed|b.zip c.zip a.zip d.zip " \
  "--sort name|a.zip b.zip c.zip d.zip " "--sort date|b.zip c.zip d.zip a.zip "; do
  IFS='|' read -r options want <<<"$sort"
  # shellcheck disable=SC2086
  run "$listing" $options "$order"
  [ "$code" = 1 ] && [ "$(rows_of)" = "$want" ] && [ "$err" = "$undescribed_d" ] ||
    fail "order '$options': $(rows_of) ($code) $err"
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

# No description file at all: one warning for the directory, not one a file.
bare=$work/bare
mkdir "$bare"
printf 'a' >"$bare/a.zip"
printf 'b' >"$bare/b.zip"
run "$listing" "$bare"
[ "$code" = 1 ] && [ -s "$out" ] &&
  [ "$err" = "areasearch-listing: warning: $bare has no FILES.BBS or DESCRIPT.ION that is read: none of its 2 rows has a description, and the area's search looks only at descriptions, so no search of the area finds them (site search finds them by their names alone); describe the files in $bare/FILES.BBS, a line each: the name, blanks, then the description" ] ||
  fail "no description file: $code $err"

# Descriptions from elsewhere, by the file's name; a second description file.
printf 'a.zip From elsewhere\\nsecond line\x04\xc2\r\n' >"$work/DESCRIPT.ION"
run "$listing" --descriptions "$work/DESCRIPT.ION" "$order"
[ "$code" = 1 ] && tr -d '\r' <"$out" | grep -A6 '>a.zip<' | grep -qx 'second line' &&
  [ "$(grep -c "has no description in $work/DESCRIPT.ION" <<<"$err")" = 3 ] ||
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

# --- names in a legacy character set, lines that hide a description -------
# Every message line is UTF-8 with no control character but its line feed.
messages_are_utf8() {
  iconv -f UTF-8 -t UTF-8 "$work/err" >/dev/null 2>&1 &&
    ! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]\|\xc2[\x80-\x9f]' "$work/err"
}
legacy=$work/areas/legacy
mkdir "$legacy"
for name in 'Müller Tetris.zip' 'CAFÉ RACER.LZH' ARJ250.EXE ARJ241A.EXE $'\xe9t\xe9.txt'; do
  printf 'x' >"$legacy/$name"
done
# CP437: 0x81 is "ü", 0x90 "É"; a header, a name in quotes, an indented line
# that names an undescribed file, a name with a blank and no quotes.
printf '%s\r\n' 'Archivers and compression utilities' \
  $'"M\x81ller Tetris.zip"  Tetris for DOS by M\x81ller' 'ARJ250.EXE   ARJ 2.50 archiver' \
  ' ARJ241A.EXE  ARJ 2.41a by Robert Jung' $'CAF\x90 RACER.LZH  Motorbike racing game' '' \
  $'  \xe9t\xe9.txt  notes of the summer' >"$legacy/FILES.BBS"
run "$listing" "$legacy"
cp "$out" "$work/areas/legacy.htm"
want_err="areasearch-listing: warning: legacy/FILES.BBS:1: Archivers is described, but no such file is in the directory: it gets no row; a header line begins with \"-\", \"=\", \"*\", \";\" or \"#\", and a name with blanks is written in double quotes
areasearch-listing: warning: legacy/FILES.BBS:4: the line begins with blanks, so ARJ241A.EXE (a file of the directory without a description) is not read as a name: the line is taken as more of ARJ250.EXE's description; begin the line with the name to describe ARJ241A.EXE
areasearch-listing: warning: legacy/FILES.BBS:5: CAFÉ is described, but no such file is in the directory: it gets no row; the directory holds CAFÉ RACER.LZH: a name with blanks is written in double quotes (\"CAFÉ RACER.LZH\")
areasearch-listing: warning: legacy/FILES.BBS:7: the line begins with blanks, so \\xE9t\\xE9.txt (a file of the directory without a description) is not read as a name: the line is passed over; begin the line with the name to describe \\xE9t\\xE9.txt
areasearch-listing: warning: legacy/ARJ241A.EXE has no description in legacy/FILES.BBS: its row has none, and the area's search looks only at descriptions, so no search of the area finds it (site search finds it by its name alone); describe it in legacy/FILES.BBS
areasearch-listing: warning: legacy/CAFÉ RACER.LZH has no description in legacy/FILES.BBS: its row has none, and the area's search looks only at descriptions, so no search of the area finds it (site search finds it by its name alone); describe it in legacy/FILES.BBS
areasearch-listing: warning: legacy/\\xE9t\\xE9.txt has no description in legacy/FILES.BBS: its row has none, and the area's search looks only at descriptions, so no search of the area finds it (site search finds it by its name alone); describe it in legacy/FILES.BBS
areasearch-listing: warning: 1 file name is not UTF-8 (legacy/ΘtΘ.txt, read as CP437): site search reads such a name in its area's charset, windows-1252 unless the site file says otherwise, and shows \"été.txt\"; give the area \"charset = CP437\" in the site file"
[ "$code" = 1 ] && [ "${err//$work\/areas\//}" = "$want_err" ] || fail "CP437 names: $code $err"
messages_are_utf8 || fail "CP437 names: a message line is not UTF-8: $err"
grep -q $'^Tetris for DOS by M&#252;ller\r$' "$out" || fail "CP437 names: Müller's description"
got=$(found_names legacy tetris | tr '\n' ' ')
[ "$got" = "M%C3%BCller%20Tetris.zip " ] || fail "CP437 names: a search for tetris finds '$got'"
# A UTF-8 line added to a CP437 file, as any editor of today writes it, and a name
# in CP437 bytes on disk: both are named, with what to do.
mixed=$work/areas/mixed
mkdir "$mixed"
printf 'x' >"$mixed/bebe.zip"
printf 'x' >"$mixed/"$'N\x84CHT.ZIP'
printf '%s\r\n' $'N\x84CHT.ZIP  Nachtmusik f\x81r PC-Speaker' 'bebe.zip  Le bébé qui dort' >"$mixed/FILES.BBS"
run "$listing" "$mixed"
want_err="areasearch-listing: warning: mixed/FILES.BBS:2: the line holds UTF-8 (\"é\"), but the file is read as CP437, so the page shows \"├⌐\" instead; write the file in one character set: the line in CP437, or every line in UTF-8 (iconv -f CP437 -t UTF-8)
areasearch-listing: warning: 1 file name is not UTF-8 (mixed/NäCHT.ZIP, read as CP437): site search reads such a name in its area's charset, windows-1252 unless the site file says otherwise, and shows \"N„CHT.ZIP\"; give the area \"charset = CP437\" in the site file"
[ "$code" = 1 ] && [ "${err//$work\/areas\//}" = "$want_err" ] || fail "mixed bytes: $code $err"
# Text in CP866 whose letters happen to pair up as UTF-8 does is not taken for it.
printf 'x' >"$mixed/uzhe.zip"
printf '%s\r\n' $'uzhe.zip  \xe3\xa6\xa5' >"$mixed/FILES.BBS"
run "$listing" --charset CP866 "$mixed"
[[ $err != *"holds UTF-8"* ]] || fail "CP866 text taken for UTF-8: $err"
nordic=$work/areas/nordic
mkdir "$nordic"
for name in 'Jänis.xm' 'Øresund Nights.xm' 'Örebro.mod'; do printf 'x' >"$nordic/$name"; done
# CP850: 0x84 is "ä", 0x9D "Ø", 0x99 "Ö" (a line that begins with a byte
# above 127 is a header unless its first word is a file).
printf '%s\r\n' $'J\x84nis.xm  Tracker tune' $'"\x9Dresund Nights.xm"  Ambient module' \
  $'\x99rebro.mod  Swedish chip tune' >"$nordic/FILES.BBS"
run "$listing" --charset CP850 "$nordic"
cp "$out" "$work/areas/nordic.htm"
[ "$code" = 0 ] && [ -z "$err" ] || fail "CP850 names: $code $err"
for search in "tracker=J%C3%A4nis.xm" "ambient=%C3%98resund%20Nights.xm" "swedish=%C3%96rebro.mod"; do
  got=$(found_names nordic "${search%%=*}" | tr '\n' ' ')
  [ "$got" = "${search#*=} " ] || fail "CP850 names: a search for ${search%%=*} finds '$got'"
done
# A described name that meets no file is shown in the file's character set.
printf '%s\r\n' $'"\x9Dresund Days.xm"  Gone' >"$nordic/FILES.BBS"
run "$listing" --charset CP850 "$nordic"
[[ $err == *": Øresund Days.xm is described, but no such file"* ]] && messages_are_utf8 ||
  fail "CP850 names: the missing name: $err"

# --- what leads outside the directory, or is no regular file ----------------
secret=$work/secret
mkdir "$secret"
printf 'a.zip SECRET-ONE\r\nb.zip SECRET-TWO\r\n' >"$secret/credentials.txt"
printf 'SECRET-KEY' >"$secret/key.zip"
outside=$work/areas/outside
mkdir -p "$outside/sub"
printf 'a' >"$outside/a.zip"
printf 'b' >"$outside/b.zip"
printf 'b.zip Bee archive\r\n' >"$outside/descript.ion"
printf 'a.zip SECRET-THREE\r\n' >"$outside/sub/lines.bbs"
ln -s "$secret/credentials.txt" "$outside/FILES.BBS"
ln -s "$secret/key.zip" "$outside/key.zip"
ln -s ../../secret/key.zip "$outside/rel.zip"
ln -s ../outside/a.zip "$outside/up.zip"
ln -s "$work/nowhere" "$outside/gone.zip"
mkfifo "$outside/pipe.zip"
run "$listing" "$outside"
want_err="areasearch-listing: warning: outside/FILES.BBS is refused: it leads outside the directory; no descriptions are read from it
areasearch-listing: warning: outside/gone.zip is refused: it is not a regular file; it gets no row
areasearch-listing: warning: outside/key.zip is refused: it leads outside the directory; it gets no row
areasearch-listing: warning: outside/pipe.zip is refused: it is not a regular file; it gets no row
areasearch-listing: warning: outside/rel.zip is refused: it leads outside the directory; it gets no row
areasearch-listing: warning: outside/a.zip has no description in outside/descript.ion: its row has none, and the area's search looks only at descriptions, so no search of the area finds it (site search finds it by its name alone); describe it in outside/descript.ion
areasearch-listing: warning: outside/up.zip has no description in outside/descript.ion: its row has none, and the area's search looks only at descriptions, so no search of the area finds it (site search finds it by its name alone); describe it in outside/descript.ion"
[ "$code" = 1 ] && [ "${err//$work\/areas\//}" = "$want_err" ] || fail "outside: $code $err"
rows=$(tr -d '\r' <"$out" | sed -n 's|^<A HREF="outside/\([^"]*\)">.*|\1|p' | tr '\n' ' ')
[ "$rows" = "b.zip a.zip up.zip " ] || fail "outside: the rows are $rows"
grep -q $'^Bee archive\r$' "$out" || fail "outside: the DESCRIPT.ION beside it is not read"
grep -q SECRET "$out" "$work/err" && fail "outside: an outside file reaches the page or the messages"
# A symlink that stays inside the directory is followed.
rm "$outside/FILES.BBS"
ln -s sub/lines.bbs "$outside/FILES.BBS"
run "$listing" "$outside"
grep -q $'^SECRET-THREE\r$' "$out" || fail "outside: a FILES.BBS linked inside the directory: $err"
# A FILES.BBS that is a FIFO, or given by name and leading outside.
rm "$outside/FILES.BBS"
mkfifo "$outside/FILES.BBS"
run "$listing" "$outside"
[[ $err == *"outside/FILES.BBS is refused: it is not a regular file; no descriptions are read from it"* ]] ||
  fail "outside: a FIFO FILES.BBS: $err"
rm "$outside/FILES.BBS"
ln -s "$secret/credentials.txt" "$outside/FILES.BBS"
run "$listing" --descriptions "$outside/FILES.BBS" "$outside"
[ "$code" = 2 ] && [ ! -s "$out" ] &&
  [ "$err" = "areasearch-listing: cannot read the descriptions $outside/FILES.BBS: leads outside the directory" ] ||
  fail "outside: --descriptions leading outside: $code $err"

# --- -o FILE: the page is replaced only when it is complete ------------------
umask 022
pages=$work/pages
mkdir "$pages"
printf 'the old page\r\n' >"$pages/order.htm"
chmod 640 "$pages/order.htm"
run "$listing" -o "$pages/order.htm" "$order"
[ "$code" = 1 ] && [ ! -s "$out" ] && [ "$err" = "$undescribed_d" ] || fail "-o: $code $err"
"$listing" "$order" >"$work/order.htm"
cmp -s "$pages/order.htm" "$work/order.htm" || fail "-o: the page differs from standard output's"
[ "$(stat -c %a "$pages/order.htm")" = 640 ] || fail "-o: the page's mode is not kept"
run "$listing" --output="$pages/new.htm" "$order"
[ "$code" = 1 ] && cmp -s "$pages/new.htm" "$work/order.htm" || fail "--output=: $code $err"
[ "$(stat -c %a "$pages/new.htm")" = 644 ] || fail "--output: a new page is not 644 under umask 022"
# A failure before or while writing leaves the old page as it was, and no
# temporary file beside it.
printf 'the old page\r\n' >"$work/old.htm"
cp "$work/old.htm" "$pages/order.htm"
run "$listing" -o "$pages/order.htm" --descriptions "$work/none" "$order"
[ "$code" = 2 ] && cmp -s "$pages/order.htm" "$work/old.htm" || fail "-o: a failed run: $code $err"
(ulimit -f 1 && exec "$listing" --title "$(printf '%01200d' 0)" -o "$pages/order.htm" "$order") \
  >"$work/out" 2>"$work/err"
code=$? err=$(cat "$work/err")
[ "$code" = 2 ] && [[ $err == "areasearch-listing: cannot write the page $pages/order.htm: "* ]] &&
  cmp -s "$pages/order.htm" "$work/old.htm" || fail "-o: a failed write: $code $err"
[ "$(find "$pages" -type f | sort | tr '\n' ' ')" = "$pages/new.htm $pages/order.htm " ] ||
  fail "-o: files left beside the page: $(ls -a "$pages")"
run "$listing" -o "$work/no/such/dir/order.htm" "$order"
[ "$code" = 2 ] &&
  [[ $err == "areasearch-listing: cannot write the page $work/no/such/dir/order.htm: no such file or directory" ]] ||
  fail "-o: a page in a missing directory: $code $err"
# A page that is a symlink: the file it leads to is replaced, the link stays.
ln -s new.htm "$pages/linked.htm"
run "$listing" --title Linked -o "$pages/linked.htm" "$order"
[ -L "$pages/linked.htm" ] && grep -q '<TITLE>Linked</TITLE>' "$pages/new.htm" ||
  fail "-o: a page that is a symlink: $code $err"
run "$listing" -o
[ "$code" = 2 ] && [[ $err == "areasearch-listing: -o needs a file"* ]] || fail "-o without a value: $err"

# --- a description file too large to hold ------------------------------------
# An address-space limit leaves a sanitized build no room for its shadow memory.
if [[ $(ldd "$listing" 2>/dev/null) == *libasan* ]]; then
  echo "address-space limits: not tried on a sanitized build" >&2
else
  huge=$work/huge
  mkdir "$huge"
  printf 'a' >"$huge/a.zip"
  truncate -s 3G "$huge/FILES.BBS"
  (ulimit -v 1000000 && exec "$listing" "$huge") >"$work/out" 2>"$work/err"
  code=$? err=$(cat "$work/err")
  [ "$code" = 2 ] && [ ! -s "$work/out" ] &&
    [ "$err" = "areasearch-listing: cannot read the descriptions $huge/FILES.BBS: holds 3221225472 bytes; at most 67108864 are read" ] ||
    fail "a 3 GB FILES.BBS: $code $err"
  # Memory that runs out all the same ends the run with a message and exit 2.
  rm "$huge/FILES.BBS"
  yes 'a.zip b' | head -c 30000000 >"$huge/FILES.BBS"
  (ulimit -v 200000 && exec "$listing" "$huge") >"$work/out" 2>"$work/err"
  code=$? err=$(cat "$work/err")
  [ "$code" = 2 ] && [ ! -s "$work/out" ] && [ "$err" = "areasearch-listing: out of memory" ] ||
    fail "memory runs out: $code $err"
  rm -r "$huge"
fi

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
# The page is replaced only when it is complete: never "> areas/fonts.htm".
[[ $readme_commands == *" -o areas/fonts.htm "* && $readme_commands != *"> areas/fonts.htm"* ]] ||
  fail "README: the listing page is not written with -o"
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
printf '%s\r\n' 'TERMINUS.ZIP  Terminus, a bitmap font for the console' >>"$site/areas/fonts/FILES.BBS"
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
