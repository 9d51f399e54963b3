#!/usr/bin/env bash
# Serves the sample site on http://127.0.0.1:8080/ (or the port given: bash scripts/serve.sh
# PORT) through lighttpd with the program behind mod_cgi: the classic form at /index.html and,
# beside it, site search over examples/site.conf at /cgi-bin/areasearch. Runs in the
# foreground; Ctrl-C stops it. Started as root, lighttpd and the program run as the
# unprivileged user nobody. A port that is not a number, or that another program listens on,
# ends it at once with one line that says so.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
# Before the installs and the build, which take minutes the first time.
if [[ ! $port =~ ^[1-9][0-9]{0,4}$ ]] || [ "$port" -gt 65535 ]; then
  echo "serve.sh: the port must be a number from 1 to 65535, not \"$port\" (bash scripts/serve.sh PORT)" >&2
  exit 2
fi
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  echo "serve.sh: port $port is taken: another program listens on 127.0.0.1:$port; give a free port as the argument (bash scripts/serve.sh PORT)" >&2
  exit 1
fi
. scripts/lib/packages.sh
need_packages python3 lighttpd
# Serving needs the program alone; the first build takes some minutes on a small machine.
echo "Building the program (build/src/areasearch; the first time takes some minutes) ..." >&2
BUILD_TARGETS=areasearch scripts/build.sh >&2
echo "Serving examples/htdocs through lighttpd; Ctrl-C stops it. Classic form, site search:" >&2
exec python3 tests/servers/harness.py serve lighttpd build/src/areasearch --port "$port" \
  --site-search --usage "bash scripts/serve.sh PORT"
