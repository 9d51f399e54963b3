#!/usr/bin/env bash
# scripts/lib/packages.sh removes the policy file that forbids service starts on every way
# out of an install, also when apt-get fails under the caller's set -e. Runs against fake
# dpkg-query and apt-get commands and a policy file in a temporary directory.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
failures=0

# Each case: its name and the exit code of the fake apt-get install.
for case in "apt-get succeeds:0" "apt-get fails:100"; do
  name=${case%:*} status=${case##*:}
  printf '#!/bin/sh\n[ "$3" = update ] && exit 0\nexit %s\n' "$status" >"$work/bin/apt-get"
  chmod +x "$work/bin/"*
  policy=$work/policy-rc.d
  PATH=$work/bin:$PATH AREASEARCH_POLICY_RC_D=$policy AREASEARCH_APT_UPDATED=1 \
    bash -c 'set -euo pipefail; . "$1/scripts/lib/packages.sh"; need_packages nosuch; echo after' \
    _ "$repo" >"$work/out" 2>"$work/err"
  code=$?
  want_code=$([ "$status" = 0 ] && echo 0 || echo "$status")
  if [ -e "$policy" ]; then
    echo "FAIL: $name: the policy file was left behind" >&2
    failures=$((failures + 1))
  fi
  if [ "$code" != "$want_code" ]; then
    echo "FAIL: $name: exit $code, expected $want_code" >&2
    failures=$((failures + 1))
  fi
  if [ "$status" != 0 ] && grep -q after "$work/out"; then
    echo "FAIL: $name: the caller went on after the failed install" >&2
    failures=$((failures + 1))
  fi
  echo "$name: exit $code, policy file removed"
done
# A policy file that was there before is not ours to remove.
printf '#!/bin/sh\nexit 0\n' >"$work/bin/apt-get"
printf 'theirs\n' >"$work/policy-rc.d"
PATH=$work/bin:$PATH AREASEARCH_POLICY_RC_D=$work/policy-rc.d AREASEARCH_APT_UPDATED=1 \
  bash -c '. "$1/scripts/lib/packages.sh"; need_packages nosuch' _ "$repo" 2>/dev/null
if [ "$(cat "$work/policy-rc.d" 2>/dev/null)" != theirs ]; then
  echo "FAIL: a policy file that was there before was changed or removed" >&2
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "a policy file of its own never outlives the install"
[ "$failures" -eq 0 ]
