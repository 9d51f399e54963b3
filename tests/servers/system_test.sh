#!/usr/bin/env bash
# The guide's set-up on a Debian system, as root, with the distribution's layout: the
# package from build-deb/ installed with apt-get, the sample area in /var/www/html, the
# server's configuration where Debian keeps it, enabled with Debian's tools, the service
# started on port 80. It runs in namespaces of its own, so that the machine is left as it
# was: a mount namespace with overlays over /etc, /usr and /var (everything written there
# goes to a temporary directory, removed afterwards) and a fresh /run, a network namespace
# with only its own loopback, and a PID namespace, whose every process ends with it.
# Usage: system_test.sh KIND       (KIND: apache, nginx or lighttpd; skipped unless root)
set -euo pipefail
kind=$1
cd "$(dirname "$0")/../.."
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: the Debian system set-up needs root"
  exit 77
fi
. scripts/lib/packages.sh
# Installed beforehand on the machine itself (the namespace has no network): the servers,
# and spawn-fcgi, which the guide installs for fcgiwrap where systemd does not run.
need_packages iproute2 util-linux python3 apache2 nginx fcgiwrap spawn-fcgi lighttpd
ls build-deb/areasearch_*.deb >/dev/null || { echo "no package in build-deb/" >&2; exit 1; }
work=$(mktemp -d /tmp/areasearch-system.XXXXXX)
trap 'rm -rf --one-file-system "$work"' EXIT
# No apt or dpkg may run on the machine while the overlays read its package state.
python3 tests/servers/dpkg_quiet.py \
  unshare --mount --net --pid --fork --propagation private --mount-proc bash -euc '
  work=$1 kind=$2
  for dir in etc usr var; do
    mkdir -p "$work/$dir/upper" "$work/$dir/work"
    mount -t overlay overlay \
      -o "lowerdir=/$dir,upperdir=$work/$dir/upper,workdir=$work/$dir/work" "/$dir"
  done
  mount -t tmpfs tmpfs /run
  # What a booted system has in /run.
  mkdir -m 1777 /run/lock
  ip link set lo up
  # Not exec: this shell stays the namespace'"'"'s first process, which must reap the
  # daemons'"'"' orphans, so that a stopped service is gone and not a zombie.
  python3 tests/servers/system_test.py "$kind" && exit 0
  exit 1
' _ "$work" "$kind"
