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
install_missing g++ tmux libgtest-dev

if windows=$(sh scripts/windows.sh | tail -n 1) && [ -d "$windows" ]; then
  suite_ctest "Windows" build-windows
else
  suite_add 0 1 "Windows build"
  windows=""
fi

# wine_tests belongs to the Linux build, and only to one with its tests.
build_comparison() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBASPACK_BUILD_TESTS=ON >/dev/null &&
    cmake --build build --target wine_tests baspack baslist -j "$jobs"
}

# Each test of wine_tests counts; the failed ones by name.
run_comparison() {
  log=$(mktemp)
  BASPACK_WINDOWS_BUILD=$windows build/tests/wine/wine_tests 2>&1 | tee "$log" || true
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests*\.$/\1/p' "$log")
  if [ -z "$passed" ]; then
    suite_add 0 1 "wine comparisons: no summary"
  else
    suite_add "$passed" 0 "wine comparisons"
    sed -n '/listed below:$/,$ s/^\[  FAILED  \] \([^ ,]*\).*/\1/p' "$log" | sort -u |
      while IFS= read -r name; do suite_add 0 1 "wine comparisons: $name"; done
  fi
  rm -f "$log"
}

if [ -n "$windows" ] && suite_step "Linux build for the comparisons" build_comparison; then
  run_comparison
fi
suite_end
