#!/usr/bin/env bash
# The hash the pages' Content-Security-Policy names is the SHA-256 of the stylesheet's bytes.
# Usage: style_hash_test.sh STYLESHEET GENERATED_HEADER
set -euo pipefail
want=$(openssl dgst -sha256 -binary "$1" | base64)
have=$(sed -n 's/.*kSiteStyleHash = "\(.*\)";/\1/p' "$2")
if [ "$want" != "$have" ]; then
  echo "stylesheet hash $want, header says $have" >&2
  exit 1
fi
