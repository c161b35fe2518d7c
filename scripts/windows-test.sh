#!/bin/sh
# The Windows suites, under wine: builds the Windows programs (windows.sh) and
# the Linux build they are compared with, then runs ctest in build-windows
# (the core's and the Windows ports' tests through the cross-compiling
# emulator, and the release archive unpacked and run) and the wine
# comparisons in build-comparisons/ (the no-terminal table and the tmux
# scenes, each run by both builds). Installs what is missing when run as root. Ends with
# "N passed, N failed" and a non-zero status on a failure.
. "$(dirname "$0")/setup.sh"
. scripts/suites.sh
suite_begin
install_missing cmake make g++ tmux libgtest-dev

windows_tests() {
  echo "--- Windows build" && sh scripts/windows.sh &&
    echo "--- ctest" &&
    ctest --test-dir build-windows --output-on-failure --no-tests=error -j "$jobs"
}

# The comparisons are the ctest tests labelled wine-comparison of a Linux
# tree of their own, build-comparisons/ (the preset comparisons: release with
# BASPACK_WINE_COMPARISONS on), so that build/ runs none of them.
wine_comparisons() {
  echo "--- Windows build" && sh scripts/windows.sh &&
    echo "--- Linux build" &&
    build_preset comparisons -- wine_tests baspack baslist &&
    echo "--- ctest" &&
    ctest --test-dir build-comparisons --output-on-failure --no-tests=error -j "$jobs" \
      -L wine-comparison
}

suite_run "Windows" ctest:build-windows windows_tests
suite_run "wine comparisons" ctest:build-comparisons wine_comparisons
suite_end
