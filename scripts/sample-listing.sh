#!/usr/bin/env bash
# Writes the sample area's listing page (examples/htdocs/areas/utils.htm) on
# standard output: areasearch-listing run on examples/htdocs/areas/utils and
# its FILES.BBS. A checkout gives the files the time of the checkout, so the
# files are copied and given the dates below (noon, in UTC) first; the
# committed page is exactly what this writes.
# Environment: AREASEARCH_LISTING (the tool; default: the one built in build/).
set -euo pipefail
cd "$(dirname "$0")/.."
listing=${AREASEARCH_LISTING:-build/src/areasearch-listing}
[ -x "$listing" ] || scripts/build.sh >&2
listing=$(realpath "$listing")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R examples/htdocs/areas/utils "$work/utils"
export TZ=UTC
while read -r day name; do
  touch -d "$day 12:00:00" "$work/utils/$name"
done <<'DATES'
1997-02-11 fastarc3.zip
1996-11-03 unzp52x.zip
1996-06-19 lha255e.zip
1997-01-28 arjv274.zip
1997-03-14 qedit35.zip
1996-09-22 mined201.zip
1996-12-05 hexwrk12.zip
1997-04-02 wedit40.zip
1996-08-17 batmen13.zip
1996-10-30 dskchk21.zip
1997-02-25 defrg30.zip
1996-05-09 undel22.zip
1996-07-14 fdfmt18.zip
1997-03-01 dskcpy15.zip
1997-01-10 pcopy95.zip
1996-11-21 dirlst40.zip
1996-06-03 sweep32.zip
1996-09-09 ncache20.zip
1996-04-18 memmap14.zip
1997-02-14 sysinf61.zip
1996-12-19 4edit11.zip
1996-10-11 vwr200.zip
1996-05-27 txtcnv13.zip
1997-03-07 zipman60.zip
1996-08-29 scrsav25.zip
1997-01-03 clock31.zip
1996-07-25 prnspl12.zip
1996-11-12 crypt30.zip
1997-02-03 bkup42.zip
1996-06-28 fndfil20.zip
1996-09-30 inied15.zip
1996-04-11 mouse80.zip
1996-12-28 keyb22.zip
1997-03-20 ansdrw41.zip
1996-10-04 cdplay16.zip
DATES
"$listing" --title Utilities --base /areas/ "$work/utils"
