#!/usr/bin/env bash
# Serves the sample site on http://127.0.0.1:8080/ (or the port given) through lighttpd
# with the program behind mod_cgi: the classic form at /index.html and, beside it, site
# search over examples/site.conf at /cgi-bin/areasearch. Runs in the foreground; Ctrl-C stops it. Started as
# root, lighttpd and the program run as the unprivileged user nobody.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/packages.sh
need_packages python3 lighttpd
# Serving needs the program alone; the first build takes some minutes on a small machine.
echo "Building the program (build/src/areasearch; the first time takes some minutes) ..." >&2
BUILD_TARGETS=areasearch scripts/build.sh >&2
port=${1:-8080}
echo "Serving examples/htdocs through lighttpd; Ctrl-C stops it. Classic form, site search:" >&2
exec python3 tests/servers/harness.py serve lighttpd build/src/areasearch --port "$port" --site-search
