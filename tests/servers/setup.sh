#!/usr/bin/env bash
# Installs what the server and browser tests need: the web servers, Chromium and the
# npm packages of tests/browser. Installing must not leave a service running: the
# packages come in under a policy that forbids starting services, and this script
# fails if a server process appeared while it ran.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/packages.sh

server_processes() {
  ps -eo pid=,comm= | awk '$2 ~ /^(lighttpd|apache2|nginx|fcgiwrap)$/ {print $1}' | sort
}

before=$(server_processes)
# Also what the Debian system set-ups use (system_test.sh), so that their parallel runs
# never meet at apt's lock.
need_packages python3 dpkg-dev file lintian lighttpd apache2 nginx fcgiwrap chromium chromium-driver \
  spawn-fcgi iproute2 util-linux curl python3-feedparser
command -v npm >/dev/null || need_packages nodejs npm
started=$(comm -13 <(echo "$before") <(server_processes) | tr '\n' ' ')
if [ -n "${started// /}" ]; then
  echo "installing the servers started processes: $started" >&2
  ps -o pid,args -p ${started} >&2 || true
  exit 1
fi

cd tests/browser
for package in playwright-core axe-core; do
  wanted=$(node -p "require('./package-lock.json').packages['node_modules/$package'].version")
  have=$(node -p "require('./node_modules/$package/package.json').version" 2>/dev/null || true)
  if [ "$wanted" != "$have" ]; then
    npm ci --no-audit --no-fund >&2
    break
  fi
done
