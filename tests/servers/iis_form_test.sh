#!/usr/bin/env bash
# docs/iis.md's search form, posted as a browser posts it, to the Windows build under Wine, in
# the guide's layout on drive C: of the test's Wine prefix: the program in
# C:\inetpub\cgi-bin, the listing page C:\inetpub\wwwroot\areas\games.htm with its files in
# games\, the junction C:\inetpub\cgi-bin\areas made by the guide's own mklink command, the
# allowed root the guide sets, and the program's folder as the working directory, as IIS
# gives it. The results link every file relative to the base URL, never as a path with a
# drive.
# Usage: iis_form_test.sh AREASEARCH_EXE      (run by scripts/test-windows.sh, which makes the
# Wine prefix)
set -uo pipefail
program=$1
repo=$(cd "$(dirname "$0")/../.." && pwd)
wine_run=$repo/scripts/lib/wine-run.sh
[ -n "${WINEPREFIX:-}" ] || { echo "WINEPREFIX is not set: run scripts/test-windows.sh" >&2; exit 1; }
inetpub=$WINEPREFIX/drive_c/inetpub
[ ! -e "$inetpub" ] || { echo "$inetpub exists already" >&2; exit 1; }
trap 'rm -rf "$inetpub"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

guide=$repo/docs/iis.md
# The block after a line "<!-- test: NAME -->": the fenced block's lines, or the indented one's.
block() {
  awk -v mark="<!-- test: $1 -->" '
    $0 == mark { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    found && inside { print }' "$guide"
}
form=$(block iis-form)
[ -n "$form" ] || { echo "docs/iis.md has no block iis-form" >&2; exit 1; }
dir_value=$(sed -n 's/.*name="dir" value="\([^"]*\)".*/\1/p' <<<"$form")

mkdir -p "$inetpub/cgi-bin" "$inetpub/wwwroot/areas/games"
cp "$program" "$inetpub/cgi-bin/areasearch.exe"
cp "$repo/examples/htdocs/areas/utils.htm" "$inetpub/wwwroot/areas/games.htm"
cp "$repo/examples/htdocs/areas/utils/"* "$inetpub/wwwroot/areas/games/"
# The guide's junction, made by its command as printed, in Wine's cmd.
mklink=$(grep -m1 '^    mklink /J ' "$guide" | sed 's/^    //')
[ -n "$mklink" ] || fail "docs/iis.md has no mklink /J command"
(cd "$inetpub" && "$wine_run" cmd.exe /c "$mklink" </dev/null >/dev/null 2>&1)
if [ ! -e "$inetpub/cgi-bin/areas/games.htm" ]; then
  # Wine's cmd makes no junction: the same link, as the file system below Wine holds it.
  echo "note: Wine's cmd made no junction; a symlink stands in for it" >&2
  rm -rf "$inetpub/cgi-bin/areas"
  ln -s ../wwwroot/areas "$inetpub/cgi-bin/areas"
fi
root=$(grep -o "name='AREASEARCH_ROOT',value='[^']*'" "$guide" | head -n 1 | sed "s/.*value='//; s/'$//")
[ "$root" = 'C:\inetpub\wwwroot\areas' ] || fail "the guide's allowed root is $root"

# The request a browser posts when a visitor types "editor".
. "$repo/tests/support/browser_form.sh"
printf '%s\n' "$form" >"$inetpub/form.html"
body=$(form_request "$inetpub/form.html" editor)
echo "the form posts: $body"

page=$(cd "$inetpub/cgi-bin" && printf '%s' "$body" |
  env AREASEARCH_ROOT="$root" GATEWAY_INTERFACE=CGI/1.1 REQUEST_METHOD=POST \
    CONTENT_LENGTH=${#body} TZ=UTC "$wine_run" 'C:\inetpub\cgi-bin\areasearch.exe' 2>"$inetpub/err")
code=$?
[ "$code" = 0 ] || fail "exit code $code: $(cat "$inetpub/err")"
[[ $page == *'<Hr>Found 6 matching file descriptions'* ]] ||
  fail "the form finds no editors: ${page:0:400} $(cat "$inetpub/err")"
links=$(grep -o '<A HREF="[^"]*"' <<<"$page")
[ "$(grep -c . <<<"$links")" = 6 ] || fail "not six links: $links"
while IFS= read -r link; do
  [[ $link == "<A HREF=\"$dir_value\\games/"* ]] || fail "a link not relative to the base: $link"
  [[ $link != *:* ]] || fail "a link with a drive: $link"
done <<<"$links"
[[ $page == *'<BASE HREF="/">'* ]] || fail "the page declares no base /"

# Site search, section 8: the printed site file in C:\inetpub\site.conf, the value the
# guide's appcmd sets, and each verb the printed web.config maps, run as IIS runs the program.
site_file=$(block iis-site-file)
web_config=$(block iis-site-web-config)
[ -n "$site_file" ] && [ -n "$web_config" ] || fail "docs/iis.md lacks the site file or its web.config"
printf '%s\n' "$site_file" >"$inetpub/site.conf"
site=$(grep -o "name='AREASEARCH_SITE',value='[^']*'" "$guide" | head -n 1 | sed "s/.*value='//; s/'$//")
[ "$site" = 'C:\inetpub\site.conf' ] || fail "the guide's site file is $site"
handler=$(grep -A1 '<add name="areasearch"' <<<"$web_config" | tr '\n' ' ')
verbs=$(sed -n 's/.*verb="\([^"]*\)".*/\1/p' <<<"$handler")
[ "$verbs" = GET,HEAD,POST ] || fail "the site-search web.config maps $verbs, not GET,HEAD,POST"
[[ $handler == *'path="areasearch.exe"'* ]] || fail "the site-search handler is not the program's"
# The classic web.config of section 3 is the same but for its verbs.
classic_config=$(awk '/^put this `web.config`/ { found = 1 } found && /^```xml/ { inside = 1; next }
  inside && /^```/ { exit } inside { print }' "$guide")
[ "${classic_config/verb=\"POST\"/verb=\"GET,HEAD,POST\"}" = "$web_config" ] ||
  fail "the site-search web.config differs from section 3's in more than its verbs"
# A run as IIS starts it: the program's folder, the pool's environment, the request's.
iis_run() { # METHOD QUERY [BODY]
  local sent=${3:-}
  (cd "$inetpub/cgi-bin" && printf '%s' "$sent" |
    env AREASEARCH_ROOT="$root" AREASEARCH_SITE="$site" GATEWAY_INTERFACE=CGI/1.1 \
      REQUEST_METHOD="$1" QUERY_STRING="$2" SCRIPT_NAME=/cgi-bin/areasearch.exe \
      CONTENT_LENGTH=${#sent} TZ=UTC "$wine_run" 'C:\inetpub\cgi-bin\areasearch.exe' 2>"$inetpub/err")
}
for verb in ${verbs//,/ }; do
  case $verb in
    GET)
      answer=$(iis_run GET 'q=editor')
      [[ $answer == 'Content-Type: text/html; charset=utf-8'* ]] || fail "GET: ${answer:0:200}"
      [[ $answer == *'6 files found for &#8220;editor&#8221; in 1 area.'* ]] ||
        fail "GET ?q=editor does not find the 6 editors: ${answer:0:400} $(cat "$inetpub/err")"
      answer=$(iis_run GET 'q=editor&format=json')
      [[ $answer == *'"total": 6'* && $answer == *'"skipped": []'* ]] ||
        fail "GET ?q=editor&format=json: ${answer:0:400}"
      answer=$(iis_run GET '')
      [[ $answer == 'Content-Type: text/html; charset=utf-8'* && $answer == *'<form'* ]] ||
        fail "GET without a query is not the search page: ${answer:0:300}" ;;
    HEAD)
      answer=$(iis_run HEAD 'q=editor')
      [[ $answer == 'Content-Type: text/html; charset=utf-8'* ]] || fail "HEAD: ${answer:0:200}"
      [[ $answer != *'<html'* ]] || fail "HEAD got a body" ;;
    POST)
      answer=$(iis_run POST '' "$body")
      [ "$answer" = "$page" ] || fail "the classic POST answers differently with site search on" ;;
    *) fail "the web.config maps $verb, which the program does not answer" ;;
  esac
done
[ "$failures" = 0 ] || exit 1
echo "docs/iis.md's form finds the 6 editors; each link is relative ($(head -n 1 <<<"$links"));" \
  "site search's web.config maps $verbs, each answered as printed"
