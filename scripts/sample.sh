#!/usr/bin/env bash
# Runs one search of the sample area: the request its form sends, piped into
# the program, with the page it answers printed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null
target=${1:-editor}
cd examples/htdocs
printf 'search=%s&area=Utilities&listing=utils.htm&base=%%2F&dir=areas' "$target" |
  ../../build/src/areasearch
