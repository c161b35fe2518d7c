#!/bin/sh
# The Windows suites, under wine: builds the Windows programs (windows.sh) and
# the Linux build they are compared with, then runs ctest in build-windows
# (the core's and the Windows ports' tests through the cross-compiling
# emulator, and the release archive unpacked and run) and wine_tests (the
# no-terminal table and the tmux scenes, each run by both builds). Installs
# what is missing when run as root. Ends with "N passed, N failed" and a
# non-zero status on a failure.
. "$(dirname "$0")/setup.sh"
. scripts/suites.sh
suite_begin
install_missing cmake make g++ tmux libgtest-dev

windows_tests() {
  echo "--- Windows build" && sh scripts/windows.sh &&
    echo "--- ctest" &&
    ctest --test-dir build-windows --output-on-failure --no-tests=error -j "$jobs"
}

# wine_tests belongs to the Linux build, and only to one with its tests.
wine_comparisons() {
  echo "--- Windows build" && sh scripts/windows.sh &&
    echo "--- Linux build" && build_with_tests wine_tests baspack baslist &&
    echo "--- wine_tests" &&
    BASPACK_WINDOWS_BUILD=$PWD/build-windows build/tests/wine/wine_tests
}

suite_run "Windows" ctest:build-windows windows_tests
suite_run "wine comparisons" gtest wine_comparisons
suite_end
