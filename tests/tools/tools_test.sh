#!/usr/bin/env bash
# Process-boundary tests of areasearch-check and areasearch-form.
# Usage: tools_test.sh AREASEARCH AREASEARCH_CHECK AREASEARCH_FORM
set -uo pipefail
export LC_ALL=C
program=$1 check=$2 form=$3
here=$(cd "$(dirname "$0")" && pwd)
fixtures=$here/fixtures
expected=$here/expected
# The program confines listings to a root when the server names one.
unset AREASEARCH_ROOT DOCUMENT_ROOT
# No "." in the directory: the results page cuts its link base at the first one.
work=$(mktemp -d /tmp/areasearch-tools-XXXXXX)
# Open to other users, as a web server's files are: the check warns of a
# directory on a page's way that the server's account cannot search.
chmod 755 "$work"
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

# browser_encode and form_request: a form posted as a browser posts it.
. "$here/../support/browser_form.sh"

# The number of entries the program finds for a search of $3 (default "tool")
# in the page $2 of directory $1: the count of its results page, 0 for its
# error page.
found_by_program() {
  local page
  page=$(printf 'search=%s&area=Tools&listing=%s&base=%%2F&dir=%s' "${3:-tool}" \
    "$(browser_encode "$2")" "$(browser_encode "$1")" | "$program")
  if [[ $page =~ Found\ ([0-9]+)\ matching ]]; then
    echo "${BASH_REMATCH[1]}"
  elif [[ $page == *"An unrecoverable search error has occurred!"* ]]; then
    echo 0
  else
    echo "unexpected page"
  fi
}

# Every description in the fixtures holds the word "tool", so a search for it
# finds exactly the rows that the check shows with a description.
described_rows() {
  grep -c '"description_lines": [1-9]' "$1"
}

# --- areasearch-check: each fixture against its expected output -------------
# The files of every fixture's rows stand in files/, which --files names.
declare -A exit_codes=(
  [clean]=0 [line_feeds]=1 [no_table]=1 [lower_case]=1 [no_opener]=1
  [anchor_on_row_end]=1 [unended]=1 [high_bytes]=1 [ctrl_z]=1
  [opener_text]=1 [cell_tags]=1 [date_slashes]=1 [inline_markup]=1 [row_end_tags]=1
  [missing_file]=1 [all_lower]=1 [row_per_line]=1 [link_texts]=1 [no_size]=1
)
cd "$fixtures"
for name in "${!exit_codes[@]}"; do
  run "$check" --files files "$name.htm"
  [ "$code" = "${exit_codes[$name]}" ] || fail "$name: exit code $code, want ${exit_codes[$name]}"
  cmp -s "$out" "$expected/$name.txt" || {
    fail "$name: output differs"
    diff "$expected/$name.txt" "$out" >&2
  }
  run "$check" --json --files files "$name.htm"
  rows=$(grep -o '"row_count": [0-9]*' "$out" | grep -o '[0-9]*$')
  text_rows=$(head -n 1 "$expected/$name.txt" | grep -o ' [0-9]* rows\?$' | grep -o '[0-9]*')
  [ "$rows" = "$text_rows" ] || fail "$name: --json gives $rows rows, the text $text_rows"
  found=$(found_by_program "$fixtures" "$name.htm")
  [ "$found" = "$(described_rows "$out")" ] ||
    fail "$name: the program finds $found entries, the check shows $(described_rows "$out")"
done
[ "$(found_by_program "$fixtures" clean.htm)" = 3 ] || fail "clean: the program does not find 3"
# A row whose description is one empty line: the check warns that no search
# finds the row (as areasearch-listing warns of a file without a description).
run "$check" --files files empty_description.htm
[ "$code" = 1 ] && cmp -s "$out" "$expected/empty_description.txt" || {
  fail "empty_description: exit code $code, or output differs"
  diff "$expected/empty_description.txt" "$out" >&2
}
[ "$(found_by_program "$fixtures" empty_description.htm)" = 1 ] ||
  fail "empty_description: the program does not find 1"

# A page whose lines end in line feeds alone: one warning, whose command, run as
# printed, mends the page (here one named with a blank and a quote).
mkdir "$work/lf" && tr -d '\r' <clean.htm >"$work/lf/it's clean.htm"
cd "$work/lf"
run "$check" --files "$fixtures/files" "it's clean.htm"
[ "$code" = 1 ] && [ "$(grep -c ': warning: ' "$out")" = 1 ] || fail "LF page: $code $(cat "$out")"
command=$(sed -n "s/.*; end every line in CR LF with: //p" "$out")
[ "$command" = "sed -i 's/\\r*\$/\\r/' 'it'\\''s clean.htm'" ] || fail "LF page: the command is $command"
eval "$command"
run "$check" --files "$fixtures/files" "it's clean.htm"
[ "$code" = 0 ] || fail "LF page: the printed command leaves $(cat "$out")"
eval "$command"
cmp -s "$work/lf/it's clean.htm" "$fixtures/clean.htm" ||
  fail "LF page: the command run twice changes the page"
cd "$fixtures"

# A page or a directory on its way that the web server's account cannot read.
mkdir "$work/closed" && cp clean.htm "$work/closed/clean.htm" && chmod 700 "$work/closed"
cp clean.htm "$work/private.htm" && chmod 600 "$work/private.htm"
(cd "$work" && run "$check" --files "$fixtures/files" private.htm closed/clean.htm &&
  [ "$code" = 1 ] &&
  grep -qxF 'private.htm: warning: other users cannot read the page (mode 0600): the web server usually runs as another account (www-data, nobody), which cannot open it, so every visitor gets the failure report; allow it with chmod o+r private.htm' "$out" &&
  grep -qxF 'closed/clean.htm: warning: other users cannot search the directory "closed" on the way to the page (mode 0700): the web server usually runs as another account (www-data, nobody), which cannot open it, so every visitor gets the failure report; allow it with chmod o+x closed' "$out") ||
  fail "closed to others: $code $(cat "$out")"
chmod 755 "$work/closed" && chmod 644 "$work/private.htm"
(cd "$work" && run "$check" --files "$fixtures/files" private.htm closed/clean.htm && [ "$code" = 0 ]) ||
  fail "open to others: $code $(cat "$out")"

run "$check" --json --files files clean.htm lower_case.htm
[ "$code" = 1 ] || fail "--json: exit code $code"
cmp -s "$out" "$expected/json.txt" || {
  fail "--json output differs"
  diff "$expected/json.txt" "$out" >&2
}

# --- result links: looked for where the results page points them -------------
# clean.htm's files are not in a directory clean/ beside it: every link is a 404.
run "$check" clean.htm
[ "$code" = 1 ] || fail "links: exit code $code"
grep -qF 'clean.htm: warning: no directory "clean" stands where the results page links the rows' "$out" ||
  fail "links: no warning for the missing directory: $(cat "$out")"
grep -qF 'Link "clean/editor.zip"' "$out" || fail "links: the link is not shown"
# The link is the one the program writes into its results page.
page=$(printf 'search=editor&area=Tools&listing=clean.htm&base=%%2F&dir=fixtures' |
  (cd .. && "$program"))
[[ $page == *'<A HREF="fixtures\clean/editor.zip" >'* ]] || fail "links: the program writes another link"
(cd ../.. && run "$check" tools/fixtures/clean.htm &&
  grep -qF 'Link "tools\\fixtures\\clean/editor.zip"' "$out") ||
  fail "links: the composed link differs: $(cat "$out")"
# A "." in the directory cuts the link base short.
run "$check" --files files ../fixtures/clean.htm
[ "$code" = 1 ] && grep -qF 'Link "/editor.zip"' "$out" &&
  grep -qF 'warning: the first "." of the listing path stands in its directory "..\\fixtures"' "$out" ||
  fail "links: no warning for a dot in the directory: $(cat "$out")"
run "$check" --files missing-dir clean.htm
[ "$code" = 1 ] && grep -qF 'no directory "missing-dir" stands where --files names it' "$out" ||
  fail "--files: no warning for a missing directory"
run "$check" --files
[ "$code" = 2 ] && [[ $err == *"--files needs a directory"* ]] || fail "--files without a directory"

# --- pages the search refuses: file time, path length, the allowed root -------
cp clean.htm "$work/old.htm" && touch -d '1975-06-01 12:00' "$work/old.htm"
cp clean.htm "$work/late.htm" && touch -d '2110-01-01 12:00' "$work/late.htm"
for page in old late; do
  run "$check" "$work/$page.htm"
  [ "$code" = 1 ] || fail "$page: exit code $code"
  grep -q "$page.htm: 0 rows" "$out" || fail "$page: rows shown"
  grep -q 'warning: the page.s time of last change lies in the year' "$out" || fail "$page: no time warning"
  [ "$(found_by_program "$work" "$page.htm")" = 0 ] || fail "$page: the program finds entries"
done
deep=$work
while [ ${#deep} -lt 250 ]; do deep+=/directory-name-that-is-long; done
mkdir -p "$deep" && cp clean.htm "$deep/clean.htm"
run "$check" "$deep/clean.htm"
[ "$code" = 1 ] || fail "long path: exit code $code"
grep -q 'warning: the path is [0-9]* bytes long: the search refuses paths longer than 259 bytes' "$out" ||
  fail "long path: no warning"
grep -q ': 0 rows' "$out" || fail "long path: rows shown"
[ "$(found_by_program "$deep" clean.htm)" = 0 ] || fail "long path: the program finds entries"
# The program's path is the directory, a backslash and the name: 259 bytes pass.
short=$work/s
while [ $((${#short} + 10)) -lt 259 ]; do short+=x; done
short=${short:0:249}
mkdir -p "$short" && cp clean.htm "$short/clean.htm"
[ ${#short} -eq 249 ] && [ $((${#short} + 10)) -eq 259 ] || fail "259-byte path not built"
run "$check" --files "$fixtures/files" "$short/clean.htm"
[ "$code" = 0 ] || fail "259-byte path: exit code $code: $(cat "$out")"
[ "$(found_by_program "$short" clean.htm)" = 3 ] || fail "259-byte path: the program refuses it"

# Outside the allowed root: the check says so, and the program refuses it.
AREASEARCH_ROOT=/srv run "$check" --files files clean.htm
[ "$code" = 1 ] || fail "outside the root: exit code $code"
grep -qF 'clean.htm: warning: the page lies outside the allowed root /srv' "$out" ||
  fail "outside the root: $(cat "$out")"
grep -q 'year' "$out" && fail "outside the root: a file time is named"
[ "$(AREASEARCH_ROOT=/srv found_by_program "$fixtures" clean.htm)" = 0 ] ||
  fail "outside the root: the program finds entries"
[ "$(AREASEARCH_ROOT=/elsewhere found_by_program "$fixtures" clean.htm)" = 0 ] ||
  fail "a root that does not exist: the program finds entries"
[ "$(AREASEARCH_ROOT="$fixtures" found_by_program "$fixtures" clean.htm)" = 3 ] ||
  fail "inside the root: the program refuses the page"
AREASEARCH_ROOT="$fixtures" run "$check" --files files clean.htm
[ "$code" = 0 ] || fail "inside the root: exit code $code: $(cat "$out")"

# The other refusals of the program's existence test, as a table: a setting,
# the directory and the page, and the start of the check's warning. The
# program answers each one with its search-error page.
mkfifo "$work/fifo.htm"
page_refusals=(
  "GATEWAY_INTERFACE=CGI/1.1|$fixtures|clean.htm|GATEWAY_INTERFACE is set and neither AREASEARCH_ROOT nor DOCUMENT_ROOT"
  "AREASEARCH_ROOT=$fixtures|$fixtures|c*.htm|the path holds \"*\" or \"?\": under the allowed root $fixtures"
  "TZ=UTC|$work|fifo.htm|this path names no regular file (a FIFO, a device or a socket)"
)
for refusal in "${page_refusals[@]}"; do
  IFS='|' read -r setting dir page want <<<"$refusal"
  export "${setting?}"
  run "$check" "$dir/$page"
  [ "$code" = 1 ] && grep -qF "$dir/$page: warning: $want" "$out" ||
    fail "refusal $setting $page: $code $(cat "$out")"
  [ "$(found_by_program "$dir" "$page")" = 0 ] || fail "refusal $setting $page: the program finds entries"
  unset "${setting%%=*}"
done

# --- pages that cannot be read -----------------------------------------------
run "$check" clean.htm missing.htm
[ "$code" = 2 ] || fail "missing page: exit code $code"
grep -q '^clean.htm: 3 rows$' "$out" || fail "missing page: the other page is not shown"
grep -q '^missing.htm: error: no file stands at this path$' "$out" || fail "missing page: no error"
run "$check" "$work"
[ "$code" = 2 ] || fail "directory: exit code $code"
run "$check"
[ "$code" = 2 ] && [ -n "$err" ] || fail "no page: exit code $code"
run "$check" --frobnicate clean.htm
[ "$code" = 2 ] && [[ $err == *"unknown option --frobnicate"* ]] || fail "unknown option"
run "$check" --help
[ "$code" = 0 ] && grep -q '^Usage: areasearch-check' "$out" || fail "--help"
run "$check" --version
[ "$code" = 0 ] && grep -q '^areasearch-check [0-9.]*$' "$out" || fail "--version"

# Pages too large to check end the check of that page with exit status 2,
# within a bounded memory, and never abort.
# (An address-space limit leaves a sanitized build no room for its shadow memory.)
if [[ $(ldd "$check" 2>/dev/null) == *libasan* ]]; then
  echo "address-space limits: not tried on a sanitized build" >&2
else
  truncate -s 3G "$work/huge.htm" && truncate -s 300M "$work/large.htm" || fail "no sparse files"
  (
    ulimit -v 1000000
    cd "$work" && "$check" huge.htm large.htm >"$work/out" 2>"$work/err"
  )
  code=$?
  [ "$code" = 2 ] || fail "huge pages: exit code $code: $(cat "$work/err")"
  for page in huge large; do
    grep -qxF "$page.htm: error: the page holds more than 64 MiB, more than areasearch-check reads; check a part of it, cut at a \"<TR>\" line" "$work/out" ||
      fail "$page page: $(cat "$work/out")"
  done
  rm -f "$work/huge.htm" "$work/large.htm"
fi

# --- the sample area ---------------------------------------------------------
sample=$(cd "$here/../../examples/htdocs" && pwd)
# The page as the form names it, from the directory that holds areas/: the checkout's own
# path may hold a ".", which would rightly be warned of in an absolute path.
run bash -c 'cd "$1" && exec "$2" areas/utils.htm' _ "$sample" "$check"
[ "$code" = 0 ] || fail "sample area: exit code $code"
! grep -q 'warning:' "$out" || fail "sample area: warnings: $(grep 'warning:' "$out")"
sample_rows=$(head -n 1 "$out" | grep -o '[0-9]* rows$' | grep -o '[0-9]*')
# Every description of the sample holds an "e", so a search for it finds every row.
[ "$(found_by_program "$sample/areas" utils.htm e)" = "$sample_rows" ] ||
  fail "sample area: the program finds $(found_by_program "$sample/areas" utils.htm e), the check shows $sample_rows"

# The examples of areasearch-check(1), run as printed in a copy of the sample
# site, with the exit code each must give.
declare -A example_codes=(
  ['areasearch-check areas/utils.htm']=0
  ['areasearch-check --json areas/*.htm > report.json']=0
  ['areasearch-check --files areas/utils areas/utils.htm']=0
  ['areasearch-check --base / areas/utils.htm']=0
  ['AREASEARCH_ROOT=/srv areasearch-check areas/utils.htm']=1
  ['areasearch-check --site site.conf']=0
  ['areasearch-check --summary --site site.conf --document-root htdocs']=0
  ['areasearch-check --json --site site.conf > site-report.json']=0
  ['areasearch-check --site new.conf && mv new.conf site.conf']=0
)
man_page=$here/../../docs/man/areasearch-check.1.scd
cp -r "$sample" "$work/site"
# The site-search examples run in the site file's directory, with a new site file to check.
cp -r "$sample/.." "$work/examples"
cp "$work/examples/site.conf" "$work/examples/new.conf"
examples=0
while IFS= read -r command; do
  examples=$((examples + 1))
  want=${example_codes[$command]-}
  [ -n "$want" ] || {
    fail "man page example '$command' is not run by this test"
    continue
  }
  where=$work/site
  [[ $command == *--site* ]] && where=$work/examples
  (cd "$where" && PATH=$(dirname "$check"):$PATH bash -c "$command") >"$work/out" 2>&1
  code=$?
  [ "$code" = "$want" ] || fail "man page example '$command': exit code $code, want $want: $(cat "$work/out")"
done < <(sed -n '/^# EXAMPLES/,/^# SEE ALSO/p' "$man_page" | sed -n 's/^\t//p' | sed 's/\\\*/*/g')
[ "$examples" = "${#example_codes[@]}" ] || fail "the man page shows $examples examples"
grep -q '"row_count": [1-9]' "$work/site/report.json" || fail "man page example: no report.json"
grep -q '"area": "utils"' "$work/examples/site-report.json" ||
  fail "man page example: no site-report.json"
[ ! -e "$work/examples/new.conf" ] || fail "man page example: new.conf was not renamed"
(cd "$work/site" && AREASEARCH_ROOT=/srv "$check" areas/utils.htm) >"$work/out"
grep -qF 'warning: the page lies outside the allowed root /srv' "$work/out" ||
  fail "man page example: the root is not named: $(cat "$work/out")"

# A page named by its absolute path, as a form with an absolute --dir names it:
# the files stand on disk, but the results page's links point elsewhere.
run "$check" "$work/site/areas/utils.htm"
[ "$code" = 0 ] &&
  grep -qF "$work/site/areas/utils.htm: note: the results page links each row to \"${work//\//\\\\}\\\\site\\\\areas\\\\utils/NAME\", which a browser reads as \"$work/site/areas/utils/NAME\" on the base URL's host" "$out" ||
  fail "absolute page: no note of its links: $(cat "$out")"
(cd "$work/site" && run "$check" areas/utils.htm && [ "$code" = 0 ] && ! grep -q 'note:' "$out") ||
  fail "relative page: $(cat "$out")"

# With the form's base URL, each row shows the URL a browser asks for: below the base for
# the form's --dir areas, at the top of the host for --dir ./areas, and through the
# file-system path for an absolute --dir. The three runs, with their exit codes, are
# compared byte for byte, the work directory written /WORK.
mkdir -p "$work/web/areas/games"
cp clean.htm "$work/web/areas/games.htm"
cp files/editor.zip files/unzip.zip files/clock.zip "$work/web/areas/games/"
url_cases=(
  "http://127.0.0.1:8080/files/|areas|areas/games.htm"
  "/|./areas|./areas/games.htm"
  "http://127.0.0.1:8080/files/|$work/web/areas|$work/web/areas/games.htm"
)
# The work directory as the check quotes it in a link: each "/" a "\", written "\\".
work_backslashed=$(printf '%s' "$work" | sed 's|/|\\\\\\\\|g')
for url_case in "${url_cases[@]}"; do
  IFS='|' read -r base dir page <<<"$url_case"
  (cd "$work/web" && run "$check" --base "$base" "$page" && echo "exit code $code" >>"$out" &&
    sed -e "s|$work_backslashed|\\\\\\\\WORK|g" -e "s|$work|/WORK|g" "$out")
  # The URL of each row is the one a browser makes of the program's own results page.
  links=$(printf 'search=tool&area=T&listing=games.htm&base=%s&dir=%s' "$(browser_encode "$base")" \
    "$(browser_encode "$dir")" | (cd "$work/web" && "$program") | tr -d '\r' |
    sed -n 's|^<A HREF="\([^"]*\)" >.*|\1|p')
  urls=$(cd "$work/web" && "$check" --base "$base" "$page" | sed -n 's|.*, URL "\([^"]*\)", .*|\1|p')
  followed=$(while IFS= read -r link; do
    python3 -c 'import html, sys, urllib.parse; print(urllib.parse.urljoin(sys.argv[1], html.unescape(sys.argv[2]).replace("\\", "/")))' "$base" "$link"
  done <<<"$links")
  [ -n "$urls" ] && [ "$urls" = "$followed" ] ||
    fail "--base $base, --dir $dir: the check shows '$urls', a browser follows '$followed'"
done >"$work/urls.txt"
cmp -s "$work/urls.txt" "$expected/link_urls.txt" || {
  fail "--base: the URLs differ"
  diff "$expected/link_urls.txt" "$work/urls.txt" >&2
}
run "$check" --base files/ clean.htm
[ "$code" = 2 ] && [[ $err == *'--base needs a path that begins with "/", or an http or https URL'* ]] ||
  fail "--base files/: $code $err"

# --- areasearch-form ---------------------------------------------------------
run "$form" --title 'Tool Box' --listing clean.htm --base 'http://127.0.0.1:8080/files/' \
  --dir 'C:\web\areas' --action /cgi-bin/areasearch.cgi
[ "$code" = 0 ] || fail "form: exit code $code: $err"
cmp -s "$out" "$expected/form.txt" || {
  fail "form: output differs"
  diff "$expected/form.txt" "$out" >&2
}

# A form for the fixture area, submitted as a browser submits it, finds the
# fixture's files; --request gives the same request line.
title='Tool Box'
base='http://127.0.0.1:8080/files/'
# The directory is relative: the link base ends at the path's first ".", so an
# absolute path through a folder such as /tmp/ci.x would cut it short.
run "$form" --page --title "$title" --listing clean.htm --base "$base" --dir fixtures
[ "$code" = 0 ] || fail "form page: exit code $code: $err"
body=$(form_request "$out" tool)
page=$(cd "$fixtures/.." && printf '%s' "$body" | "$program")
for want in '<TITLE>' "$title" "<BASE HREF=\"$base\">" 'Found 3 matching' \
  "<A HREF=\"fixtures\\clean/editor.zip\" >editor.zip</A>" 'clock.zip</A>' 'unzip.zip</A>'; do
  [[ $page == *"$want"* ]] || fail "form submission: the page lacks $want"
done
run "$form" --title "$title" --listing clean.htm --base "$base" --dir fixtures --request tool
[ "$(cat "$out")" = "$body" ] || fail "--request gives $(cat "$out"), the form $body"

# The sample site's form is the one areasearch-form writes, and it finds the
# sample files when it is posted from the site's CGI directory set-up (the
# program's working directory is the document root).
sample_form=(--title Utilities --listing utils.htm --base / --dir areas)
grep -qF "areasearch-form ${sample_form[*]}" "$sample/index.html" ||
  fail "the sample form does not name its areasearch-form command"
run "$form" "${sample_form[@]}"
sed -n '/^<form /,/^<\/form>$/p' "$sample/index.html" | cmp -s - "$out" || {
  fail "the sample form is not what areasearch-form writes"
  sed -n '/^<form /,/^<\/form>$/p' "$sample/index.html" | diff - "$out" >&2
}
body=$(form_request "$sample/index.html" editor)
page=$(cd "$sample" && printf '%s' "$body" | "$program")
for want in '<BASE HREF="/">' 'Found 6 matching' '<A HREF="areas\utils/'; do
  [[ $page == *"$want"* ]] || fail "sample form: the page lacks $want"
done

# Values that cannot reach the program intact are refused.
refusals=(
  "--title|Games & Utilities|\"&\" cannot reach the program: a browser sends it as \"%26\", which the program keeps as it stands"
  "--title|Caf$(printf '\xe9')|byte 233 cannot reach the program"
  "--listing|sub/games.htm|\"/\" cannot reach the program: a browser sends it as \"%2F\", which the program keeps as it stands; give the directory part with --dir"
  "--listing|*.htm|\"*\" makes the file name a pattern"
  "--listing||the listing page's file name must not be empty"
  "--base|http://host/~me/|\"~\" cannot reach the program: a browser sends it as \"%7E\", which the program removes"
  "--base|/files/?a=1|\"?\" cannot reach the program"
  "--dir|C:\\web\\100%|\"%\" cannot reach the program: a browser sends it as \"%25\", which the program removes"
  "--dir|/srv/a+b|\"+\" cannot reach the program"
)
for refusal in "${refusals[@]}"; do
  IFS='|' read -r option value message <<<"$refusal"
  declare -A values=([--title]=Tools [--listing]=tools.htm [--base]=/files/ [--dir]=areas)
  values[$option]=$value
  run "$form" --title "${values[--title]}" --listing "${values[--listing]}" \
    --base "${values[--base]}" --dir "${values[--dir]}"
  [ "$code" = 2 ] || fail "refusal $option '$value': exit code $code"
  [[ $err == *"$option: $message"* ]] || fail "refusal $option '$value': message $err"
  [ ! -s "$out" ] || fail "refusal $option '$value': a form was written"
done
# Each refused character is named once, with what would work instead.
form_remedies=(
  "--title|Jeux & D$(printf '\xc3\xa9')mos|\"$(printf '\xc3\xa9')\" cannot reach the program: a browser sends it as \"%C3%A9\"|2"
  "--title|Games (DOS)|\")\" cannot reach the program: a browser sends it as \"%29\", which the program keeps as it stands; leave it out of the title (\"Games - DOS\" for \"Games (DOS)\"), or use site search (AREASEARCH_SITE), which shows any title|2"
  "--title|Retro Roost's games|\"'\" cannot reach the program|1"
  "--base|/~gerd/|\"~\" cannot reach the program: a browser sends it as \"%7E\", which the program removes; serve the area under a path without it (an alias such as /gerd/ for /~gerd/)|1"
)
for remedy in "${form_remedies[@]}"; do
  IFS='|' read -r option value message count <<<"$remedy"
  declare -A values=([--title]=Tools [--listing]=tools.htm [--base]=/files/ [--dir]=areas)
  values[$option]=$value
  run "$form" --title "${values[--title]}" --listing "${values[--listing]}" \
    --base "${values[--base]}" --dir "${values[--dir]}"
  [ "$code" = 2 ] && [[ $err == *"$option: $message"* ]] || fail "remedy $option '$value': $err"
  [ "$(grep -c 'cannot reach' <<<"$err")" = "$count" ] ||
    fail "remedy $option '$value': not $count messages: $err"
done
# An option whose value was left out is named, not the argument after it.
run "$form" --title --listing games.htm --base / --dir areas
[ "$code" = 2 ] && [[ $err == *"--title needs a value, but --listing follows it"* ]] ||
  fail "--title without a value: $err"
# Directories whose result links 404: the form is written, with a warning.
run "$form" --title Games --listing games.htm --base / --dir ./areas
[ "$code" = 0 ] && [ -s "$out" ] &&
  [[ $err == *'warning: --dir: the results page links each file as the listing path up to its first ".", which stands in the directory: every link points to "/NAME"'* ]] ||
  fail "--dir ./areas: $code $err"
page=$(cd "$fixtures/.." && printf 'search=editor&area=T&listing=clean.htm&base=%%2F&dir=.%%2Ffixtures' | "$program")
[[ $page == *'<A HREF="/editor.zip" >'* ]] || fail "--dir ./areas: the program writes other links"
run "$form" --title Games --listing games.htm --base / --dir /srv/site/htdocs/areas
[ "$code" = 0 ] && [ -s "$out" ] &&
  [[ $err == *'warning: --dir: the directory is absolute, and the results page writes it into every link ("\srv\site\htdocs\areas\games/NAME")'* ]] ||
  fail "--dir absolute: $code $err"
run "$form" --title Games --listing games.htm --base / --dir areas
[ "$code" = 0 ] && [ -z "$err" ] || fail "--dir areas: $code $err"
# The whole page reads on a phone, labels its box and links the listing.
run "$form" --page --title 'Tool Box' --listing clean.htm --base / --dir 'tools\fixtures'
for want in '<meta name="viewport" content="width=device-width, initial-scale=1">' \
  '<label for="search-text">Search the descriptions for</label>' \
  '<input type="text" name="search" id="search-text" size="30">' \
  '<p><a href="tools/fixtures/clean.htm">All files of Tool Box</a></p>'; do
  grep -qxF "$want" "$out" || fail "form page: no line $want"
done

# The examples of areasearch-form(1) that write a form, run as printed in a
# copy of the sample site.
examples=0
while IFS= read -r command; do
  examples=$((examples + 1))
  (cd "$work/site" && PATH=$(dirname "$form"):$PATH bash -c "$command") >"$work/out" 2>&1 ||
    fail "areasearch-form(1) example '$command': $(cat "$work/out")"
done < <(sed -n '/^# EXAMPLES/,/^# SEE ALSO/p' "$here/../../docs/man/areasearch-form.1.scd" |
  sed -n '/^```$/,/^```$/p' | sed '/^```$/d' | sed -e ':a' -e '/\\\\$/N; s/\\\\\n//; ta' |
  grep -v '/usr/lib/cgi-bin')
[ "$examples" = 1 ] || fail "areasearch-form(1) shows $examples form examples"
grep -qF '<input type="hidden" name="dir" value="areas">' "$work/site/index.html" ||
  fail "areasearch-form(1) example: no form page written"

run "$form" --title Tools --listing tools.htm --base /files/
[ "$code" = 2 ] && [[ $err == *"--dir is required"* ]] || fail "missing --dir"
run "$form" --help
[ "$code" = 0 ] && grep -q '^Usage: areasearch-form' "$out" || fail "form --help"
run "$form" --version
[ "$code" = 0 ] && grep -q '^areasearch-form [0-9.]*$' "$out" || fail "form --version"

[ "$failures" = 0 ] && echo "all tool tests passed"
exit $((failures > 0))
