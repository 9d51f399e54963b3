# Sourced by the project's scripts: installs Debian packages that are missing.
# Usage: need_packages PACKAGE...
need_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  if [ -z "${AREASEARCH_APT_UPDATED:-}" ]; then
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq >&2
    export AREASEARCH_APT_UPDATED=1
  fi
  # Installing a server package must not leave a system service running, so the install
  # runs under a policy that forbids starting services. The policy file blocks every
  # service start on the machine, so a subshell removes it on every way out: a failed
  # apt-get under the caller's set -e, a signal, or success.
  local policy=${AREASEARCH_POLICY_RC_D:-/usr/sbin/policy-rc.d}
  (
    if [ ! -e "$policy" ]; then
      trap '"${sudo[@]}" rm -f "$policy"' EXIT
      trap 'exit 130' INT TERM HUP
      printf '#!/bin/sh\nexit 101\n' | "${sudo[@]}" tee "$policy" >/dev/null
      "${sudo[@]}" chmod +x "$policy"
    fi
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 install \
      -y -qq --no-install-recommends "${missing[@]}" >&2
  )
}

# The packages every build needs.
BUILD_PACKAGES=(cmake make g++ libgtest-dev libgmock-dev scdoc python3 unicode-data libsqlite3-dev)
# What the tests run besides the build's own programs and Debian's essential ones. The test
# command installs them before any test starts; the web servers, Chromium and the packaging
# tools come with the set-up test that the server tests wait for (servers.setup).
TEST_PACKAGES=(python3 openssl)
