#!/usr/bin/env bash
# scripts/test.sh and scripts/test-safety.sh run every stage and part even after one
# fails, and name the failed ones. Runs both scripts, as they are, in a copy of the
# tree whose stages are stand-ins that record that they ran and fail where told.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/test command.XXXXXX")
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir -p "$tree/scripts/lib" "$tree/bench" "$tree/build-bench/bench" "$tree/fuzz" "$tree/bin"
cp "$repo/scripts/test.sh" "$repo/scripts/test-safety.sh" "$tree/scripts/"
ran=$work/ran
# A stand-in that records its name and arguments and fails when its name is in $FAIL.
stand_in() {
  printf '#!/usr/bin/env bash\necho "%s${*:+ $*}" >>"%s"\ncase " $FAIL " in *" %s "*) exit 3 ;; esac\nexit 0\n' \
    "$1" "$ran" "$1" >"$2"
  chmod +x "$2"
}
cat >"$tree/scripts/lib/packages.sh" <<'END'
need_packages() { :; }
BUILD_PACKAGES=()
TEST_PACKAGES=(python3)
END
stand_in build "$tree/scripts/build.sh"
stand_in windows "$tree/scripts/test-windows.sh"
stand_in bench "$tree/bench/run.sh"
stand_in growth "$tree/bench/growth.sh"
stand_in micro "$tree/build-bench/bench/micro_benchmarks"
stand_in ctest "$tree/bin/ctest"
stand_in fuzz "$tree/fuzz/run.sh"
# The fuzz targets whose corpora test-safety.sh runs.
corpora=$(sed -n 's/.*for target in \(.*\); do/\1/p' "$repo/scripts/test-safety.sh" | wc -w)
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The build fails: the ctest of build/ waits for it, every other stage runs.
: >"$ran"
FAIL="build" PATH=$tree/bin:$PATH bash "$tree/scripts/test.sh" >"$work/out" 2>"$work/err"
code=$?
[ "$code" = 1 ] || fail "test.sh with a failed build: exit $code"
for want in "windows" "bench --smoke" "growth --smoke" "fuzz whole_run 0" "fuzz site_file 0"; do
  grep -qx "$want" "$ran" || fail "test.sh with a failed build did not run: $want"
done
grep -q "^ctest --test-dir build " "$ran" && fail "test.sh ran the tests of a failed build"
grep -q "^build (scripts/build.sh) *FAILED" "$work/err" || fail "the summary names no failed build"
grep -q "^ctest: unit.* skipped: no build" "$work/err" || fail "the summary names no skipped ctest"

# The sanitized suite fails: the fuzz corpora still run, and both are named.
: >"$ran"
FAIL="ctest" PATH=$tree/bin:$PATH bash "$tree/scripts/test.sh" >"$work/out" 2>"$work/err"
code=$?
[ "$code" = 1 ] || fail "test.sh with failing tests: exit $code"
[ "$(grep -c '^fuzz ' "$ran")" = "$corpora" ] ||
  fail "test.sh after failing tests ran $(grep -c '^fuzz ' "$ran") fuzz corpora, not $corpora"
grep -q "^sanitizers (scripts/test-safety.sh suite) *FAILED" "$work/err" ||
  fail "the summary names no failed sanitizer stage"
grep -q "^fuzz corpora (scripts/test-safety.sh fuzz) *passed" "$work/err" ||
  fail "the summary does not show the fuzz corpora passed"

# One fuzz corpus fails: the others run, and it is named.
: >"$ran"
FAIL="fuzz" PATH=$tree/bin:$PATH bash "$tree/scripts/test-safety.sh" fuzz >"$work/out" 2>"$work/err"
code=$?
[ "$code" = 1 ] || fail "test-safety.sh fuzz with failing corpora: exit $code"
[ "$(grep -c '^fuzz ' "$ran")" = "$corpora" ] || fail "test-safety.sh stopped after a failed corpus"
grep -qx "failed: fuzz corpus site_query" "$work/err" || fail "test-safety.sh does not name the failed corpus"

# Everything passes: exit 0.
: >"$ran"
FAIL="" PATH=$tree/bin:$PATH bash "$tree/scripts/test.sh" >"$work/out" 2>"$work/err"
code=$?
[ "$code" = 0 ] || fail "test.sh with every stage passing: exit $code"
grep -q "^All stages passed" "$work/err" || fail "no line that every stage passed"

[ "$failures" = 0 ] || exit 1
echo "test.sh and test-safety.sh run every stage after a failure and name the failed ones"
