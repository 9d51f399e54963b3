# Sourced by the whole-process benchmarks (bench/run.sh, bench/growth.sh) from the top of
# the tree. bench_build configures and builds the benchmarks' build in $BENCH_BUILD_DIR
# (default build-bench): Release, with the benchmarks, without the tests. It then sets
# `build` to that directory's absolute path and `program` to the program to measure:
# $AREASEARCH, or the build's own.
bench_build() {
  build=${BENCH_BUILD_DIR:-build-bench}
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DAREASEARCH_BUILD_TESTS=OFF \
    -DAREASEARCH_BUILD_BENCHMARKS=ON >/dev/null
  cmake --build "$build" -j 2 >/dev/null
  build=$(realpath "$build")
  program=$(realpath "${AREASEARCH:-$build/src/areasearch}")
}
