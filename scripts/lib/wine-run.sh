#!/bin/sh
# Runs one program of the Windows cross build under 64-bit Wine: the test
# emulator of cmake/mingw-w64.cmake. It only ever uses the prefix that
# scripts/test-windows.sh made, never the user's own ~/.wine.
if [ -z "${WINEPREFIX:-}" ]; then
  echo "wine-run.sh: WINEPREFIX is not set; run the Windows tests with scripts/test-windows.sh" >&2
  exit 125
fi
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
for wine in /usr/lib/wine/wine64 "$(command -v wine64)" "$(command -v wine)"; do
  [ -n "$wine" ] && [ -x "$wine" ] && exec "$wine" "$@"
done
echo "wine-run.sh: Wine is not installed" >&2
exit 125
