#!/bin/sh
# Builds the libFuzzer targets with clang 19 (whose C++ library support has
# std::source_location) in build-fuzz/ and runs them with ctest there: each
# target is one test (label fuzz), run for a bounded time, seeded from the
# test fixtures and the bundled example. Any finding fails it and is saved in
# build-fuzz/findings/, and so does an input that takes longer than 10
# seconds; the corpus a target grows is kept in build-fuzz/corpus/ until its
# next run. Installs what is missing when run as root. Run on its
# own, the last line counts the targets that passed and failed; run from
# test.sh, they count in its summary.
# Usage: scripts/fuzz.sh [seconds per target]
. "$(dirname "$0")/setup.sh"
. scripts/suites.sh
seconds=${1:-30}
suite_begin
install_missing cmake make clang-19 libclang-rt-19-dev

# A tree configured with another compiler is configured afresh: told of a
# new compiler, CMake empties the cache and drops the options given with it.
fuzz_targets() {
  if [ -f build-fuzz/CMakeCache.txt ] &&
      ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++-19$' build-fuzz/CMakeCache.txt; then
    rm -rf build-fuzz/CMakeCache.txt build-fuzz/CMakeFiles
  fi
  echo "--- build" &&
    build_preset fuzz -DBASPACK_FUZZ_SECONDS="$seconds" &&
    echo "--- ctest" &&
    ctest --test-dir build-fuzz --output-on-failure --no-tests=error -j "$jobs" -L fuzz
}

suite_run "fuzz targets" ctest:build-fuzz fuzz_targets
suite_end
