#!/usr/bin/env bash
# Runs docs/deployment.md's Debian system way and the two commands of README.md on a fresh
# minimal Debian 12: makes a chroot with `debootstrap --variant=minbase bookworm`, clones the
# project into it and, inside it, first builds the package (`bash scripts/package.sh`) and
# follows the guide's Debian system way for one server (FRESH_SERVER: apache, the default,
# nginx or lighttpd) step by step in the order printed, before anything else is installed,
# and posts a search to it on port 80 (the machine's own port 80 must be free); then stops
# it, starts `bash scripts/serve.sh` (checked without a person: it must print the form's
# URL and answer a search, then it is stopped) and runs `bash scripts/test.sh`.
# GUIDE_ONLY=1 stops after the guide's way.
#
# Run by hand, as root (it downloads a base system and every package the commands install,
# so the test command does not run it):
#
#     bash scripts/test-fresh-debian.sh [CLONE_SOURCE]
#
# CLONE_SOURCE is the repository to clone (default: this checkout; its committed HEAD is
# what gets tested). The package mirror is the one this machine's own apt sources name
# (/etc/apt/sources.list and /etc/apt/sources.list.d/); environment: MIRROR and
# SECURITY_MIRROR to name others, KEEP=1 keeps the chroot afterwards. The chroot runs in mount and PID namespaces of its
# own: its /proc, /sys and /dev mounts and every process started inside it end with it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source_repo=${1:-$here}
[ "$(id -u)" -eq 0 ] || { echo "run as root: debootstrap and chroot need it" >&2; exit 2; }

# The URI of the first source of this machine's apt whose suite matches PATTERN (an
# extended regular expression), in the one-line format or the deb822 format.
apt_source() {
  local pattern=$1 file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
    /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    case $file in
      *.sources)
        # Stanzas are separated by blank lines; a stanza gives Types, URIs and Suites.
        awk -v pattern="$pattern" '
          function flush() {
            if (types ~ /(^| )deb( |$)/ && enabled != "no")
              for (i = 1; i <= nsuites; i++) if (suites[i] ~ "^(" pattern ")$") { print uri; exit }
            types = ""; uri = ""; nsuites = 0; enabled = ""
          }
          /^[ \t]*$/ { flush(); next }
          /^#/ { next }
          tolower($1) == "types:" { types = ""; for (i = 2; i <= NF; i++) types = types " " $i; types = types " " }
          tolower($1) == "uris:" { uri = $2 }
          tolower($1) == "enabled:" { enabled = tolower($2) }
          tolower($1) == "suites:" { nsuites = 0; for (i = 2; i <= NF; i++) suites[++nsuites] = $i }
          END { flush() }' "$file"
        ;;
      *)
        # deb [options] URI SUITE COMPONENT...
        sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$file" |
          awk -v pattern="$pattern" '$1 == "deb" && $3 ~ "^(" pattern ")$" { print $2; exit }'
        ;;
    esac
  done | head -n 1
}
mirror=${MIRROR:-$(apt_source bookworm)}
mirror=${mirror:-$(apt_source stable)}
security_mirror=${SECURITY_MIRROR:-$(apt_source bookworm-security)}
security_mirror=${security_mirror:-$(apt_source stable-security)}
[ -n "$mirror" ] || { echo "no Debian source in this machine's apt sources; set MIRROR" >&2; exit 2; }
# A machine without a security source: the release and its updates only.
echo "mirror: $mirror; security: ${security_mirror:-none}" >&2
. "$here/scripts/lib/packages.sh"
need_packages debootstrap git python3
server=${FRESH_SERVER:-apache}
case $server in apache | nginx | lighttpd) ;; *) echo "FRESH_SERVER: apache, nginx or lighttpd" >&2; exit 2 ;; esac

root=$(mktemp -d /var/tmp/areasearch-fresh-debian.XXXXXX)
# The chroot's / : unprivileged users in it (the servers' workers) must get through.
chmod 755 "$root"
cleanup() {
  if [ "${KEEP:-}" = 1 ]; then
    echo "kept: $root" >&2
  else
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT
started=$SECONDS

echo "=== debootstrap --variant=minbase bookworm $root $mirror" >&2
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 || {
  tail -30 "$root.debootstrap.log" >&2
  exit 1
}
rm -f "$root.debootstrap.log"
# What a Debian 12 installation has: the release, its updates and its security fixes.
{
  echo "deb $mirror bookworm main"
  echo "deb $mirror bookworm-updates main"
  [ -z "$security_mirror" ] || echo "deb $security_mirror bookworm-security main"
} >"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"

# This machine reaches the package registries through its own certificate bundle; the
# chroot gets a copy, and every variable that points at the bundle here points at the
# copy there.
bundle=${SSL_CERT_FILE:-/etc/ssl/certs/ca-certificates.crt}
chroot_bundle=/usr/local/share/machine-ca/ca-bundle.crt
cert_env=()
if [ -f "$bundle" ]; then
  mkdir -p "$root$(dirname "$chroot_bundle")"
  cp "$bundle" "$root$chroot_bundle"
  while IFS='=' read -r name value; do
    [ "$value" = "$bundle" ] && cert_env+=("$name=$chroot_bundle")
  done < <(env | grep -E '^[A-Z_]+=' || true)
  # The two that Node and OpenSSL read, also when this machine sets neither.
  printf '%s\n' "${cert_env[@]}" | grep -q '^NODE_EXTRA_CA_CERTS=' ||
    cert_env+=("NODE_EXTRA_CA_CERTS=$chroot_bundle")
  printf '%s\n' "${cert_env[@]}" | grep -q '^SSL_CERT_FILE=' ||
    cert_env+=("SSL_CERT_FILE=$chroot_bundle")
fi
echo "certificate settings in the chroot: ${cert_env[*]:-none}" >&2

echo "=== git clone $source_repo" >&2
git clone -q "$source_repo" "$root/root/areasearch"
git -C "$root/root/areasearch" log --oneline -1 >&2
# The guide's Debian system way for the server, read out of the clone's own guide.
python3 "$root/root/areasearch/tests/servers/guide.py" debian-way "$server" /root/areasearch \
  >"$root/root/debian-way.sh"

# Inside the chroot: the serve command, checked without a person, then the test command.
cat >"$root/root/readme-commands.sh" <<'EOF'
#!/bin/bash
set -uo pipefail
cd /root/areasearch
status=0
server=$1
echo "=== bash scripts/package.sh, then the guide's Debian system way for $server" >&2
post() { # BODY: the page that the server on port 80 answers to a post of BODY
  exec 3<>/dev/tcp/127.0.0.1/80 || return 1
  printf 'POST /cgi-bin/areasearch HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\n%s' \
    "${#1}" "$1" >&3
  cat <&3
  exec 3<&-
}
if bash scripts/package.sh >/dev/null && bash -x /root/debian-way.sh; then
  page=$(post 'search=editor&area=Utilities&listing=utils.htm&base=%2F&dir=areas')
  # Site search, switched on by the guide's line with the guide's site file.
  site_page=
  exec 3<>/dev/tcp/127.0.0.1/80 &&
    printf 'GET /cgi-bin/areasearch?q=editor HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3 &&
    site_page=$(cat <&3)
  exec 3<&-
  if ! grep -q '6 files found for' <<<"$site_page"; then
    echo "the Debian system way ($server): FAILED, site search gave: ${site_page:0:300}" >&2
    status=1
  elif grep -q 'Found 6 matching file descriptions' <<<"$page"; then
    echo "the Debian system way ($server): PASSED, port 80 answered a search with 6 rows" \
      "and a site search with 6 files" >&2
  else
    echo "the Debian system way ($server): FAILED, the search gave: ${page:0:300}" >&2
    status=1
  fi
else
  echo "the Debian system way ($server): FAILED at a step (above)" >&2
  status=1
fi
case $server in
  apache) service apache2 stop ;;
  nginx) service nginx stop; service fcgiwrap stop ;;
  lighttpd) service lighttpd stop ;;
esac >&2
[ "${GUIDE_ONLY:-}" = 1 ] && exit $status
echo "=== bash scripts/serve.sh 8080" >&2
serve_started=$SECONDS
coproc SERVE { exec bash scripts/serve.sh 8080 2>&1; }
serve_pid=$SERVE_PID
# A copy of the coprocess's output that the background drain below can read too.
exec {serve_out}<&"${SERVE[0]}"
url=
while IFS= read -r -t 1800 line <&"$serve_out"; do
  echo "serve.sh: $line" >&2
  if [[ $line == http://*index.html ]]; then url=$line; break; fi
done
if [ -z "$url" ]; then
  echo "serve.sh: FAILED, no URL" >&2
  status=1
else
  # Drain the rest of its output while the search runs.
  cat <&"$serve_out" >&2 &
  page=$(python3 - "$url" <<'PY'
import sys, urllib.request
base = sys.argv[1].rsplit("/", 1)[0]
body = b"search=editor&area=Utilities&listing=utils.htm&base=%2F&dir=areas"
with urllib.request.urlopen(urllib.request.Request(base + "/cgi-bin/areasearch", data=body),
                            timeout=30) as r:
    sys.stdout.write(r.read().decode("latin-1"))
PY
  ) || true
  if grep -q 'Found 6 matching file descriptions' <<<"$page"; then
    echo "serve.sh: PASSED, $url answered a search for editor with 6 rows" \
      "($((SECONDS - serve_started)) s, the build included)" >&2
  else
    echo "serve.sh: FAILED, the search gave: ${page:0:300}" >&2
    status=1
  fi
fi
kill -INT "$serve_pid" 2>/dev/null
wait "$serve_pid" 2>/dev/null
echo "=== bash scripts/test.sh" >&2
bash scripts/test.sh || status=1
exit $status
EOF
chmod +x "$root/root/readme-commands.sh"

echo "=== the guide's Debian system way and the README commands in the chroot" >&2
export GUIDE_ONLY=${GUIDE_ONLY:-}
export server
status=0
unshare --mount --pid --fork --propagation private bash -c '
  set -e
  root=$1
  shift
  # The root of the chroot a mount point of its own, as on a booted system: the system set-up
  # tests make their own mount namespaces, with private propagation, inside it.
  mount --bind "$root" "$root"
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs tmpfs "$root/run"
  # What a booted system has in /run (/var/lock leads there; the services lock in it).
  mkdir -m 1777 "$root/run/lock"
  mount -t tmpfs tmpfs "$root/tmp"
  chmod 1777 "$root/tmp"
  exec chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@" \
    GUIDE_ONLY="$GUIDE_ONLY" /root/readme-commands.sh "$server"
' _ "$root" "${cert_env[@]}" || status=$?
if [ "$status" -eq 0 ]; then
  what="the guide's Debian system way ($server) and both README commands"
  [ "$GUIDE_ONLY" = 1 ] && what="the guide's Debian system way ($server)"
  echo "fresh Debian 12 (minbase): $what PASSED in $((SECONDS - started)) s" >&2
else
  echo "fresh Debian 12 (minbase): FAILED (exit $status) after $((SECONDS - started)) s" >&2
fi
exit "$status"
