#!/usr/bin/env bash
# scripts/serve.sh with a port it cannot use ends at once, before any install or build, with
# one line on standard error that names the port and the argument, and no traceback: a port
# another program listens on, and ports that are not ports.
set -uo pipefail
cd "$(dirname "$0")/../.."
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
work=$(mktemp -d)
coproc LISTENER {
  exec python3 -c 'import socket, sys
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(8)
print(s.getsockname()[1], flush=True); sys.stdin.read()'
}
read -r taken <&"${LISTENER[0]}"
trap 'kill "$LISTENER_PID" 2>/dev/null; rm -rf "$work"' EXIT
# Each case: the argument, the exit code wanted, a text the one line must hold.
for case in "$taken:1:port $taken is taken" "http:2:not \"http\"" "70000:2:not \"70000\"" \
  "0:2:not \"0\""; do
  IFS=: read -r port want text <<<"$case"
  bash scripts/serve.sh "$port" >"$work/out" 2>"$work/err" </dev/null
  code=$?
  lines=$(grep -c . "$work/err")
  [ "$code" = "$want" ] || fail "serve.sh $port: exit $code, want $want"
  [ "$lines" = 1 ] || fail "serve.sh $port: $lines lines on standard error: $(cat "$work/err")"
  grep -qF -- "$text" "$work/err" || fail "serve.sh $port: no \"$text\": $(cat "$work/err")"
  grep -qF 'bash scripts/serve.sh PORT' "$work/err" || fail "serve.sh $port: the argument is not named"
  [ ! -s "$work/out" ] || fail "serve.sh $port: wrote to standard output"
done
[ "$failures" = 0 ] || exit 1
echo "serve.sh refuses a taken port and three bad ones with one line each"
