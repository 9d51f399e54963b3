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
  # Installing a server package must not leave a system service running.
  local policy=/usr/sbin/policy-rc.d
  local own_policy=
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | "${sudo[@]}" tee "$policy" >/dev/null
    "${sudo[@]}" chmod +x "$policy"
    own_policy=1
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
    "${missing[@]}" >&2
  local status=$?
  [ -n "$own_policy" ] && "${sudo[@]}" rm -f "$policy"
  return $status
}

# The packages every build needs.
BUILD_PACKAGES=(cmake make g++ libgtest-dev libgmock-dev scdoc)
