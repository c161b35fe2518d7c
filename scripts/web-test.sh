#!/bin/sh
# Builds the web page and the console programs, and runs the browser tests:
# headless Chromium driven by puppeteer-core, the page served over HTTP and
# opened from disk, every download compared with the console programs' bytes.
# Screenshots go to build-web/test-output/. Installs what is missing when run
# as root. Ends with "N passed, N failed" and a non-zero status on a failure.
. "$(dirname "$0")/setup.sh"
. scripts/suites.sh
suite_begin

# The console programs' build, the browser and the HTTP server; npm comes
# with this machine's nodejs. web.sh installs what the page needs.
packages="cmake make g++ chromium python3 util-linux"
command -v npm >/dev/null 2>&1 || packages="$packages npm"
install_missing $packages

# The console programs of this tree give the reference bytes; a build/ made
# here has no tests (they would need GoogleTest).
build_console_programs() {
  if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBASPACK_BUILD_TESTS=OFF \
      -DBASPACK_BUILD_BENCHMARKS=OFF >/dev/null || return 1
  fi
  cmake --build build --target baspack baslist -j "$jobs"
}

# The native side of the speed comparison, built as the page's core is: -O2
# and the same warnings.
build_native_pack() {
  g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror \
    -I. tests/web/native_pack.cpp core/*.cpp -o build-web/native_pack
}

# puppeteer-core as locked (it brings no browser of its own); installed again
# whenever the lock file differs from the one installed last.
install_puppeteer() {
  cmp -s tests/web/package-lock.json tests/web/node_modules/.installed-lock.json && return 0
  (cd tests/web && npm ci --no-audit --no-fund) &&
    cp tests/web/package-lock.json tests/web/node_modules/.installed-lock.json
}

# Each browser case counts in the tally; the test prints "N passed, N failed" last.
run_browser_tests() {
  output=build-web/test-output
  rm -rf "$output"
  log=$(mktemp)
  node tests/web/page_test.js "$page" build "$output" build-web/native_pack | tee "$log" || true
  counts=$(tail -n 1 "$log" | sed -n 's/^\([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p')
  rm -f "$log"
  if [ -n "$counts" ]; then
    set -- $counts
    suite_add "$1" "$2" "browser"
  else
    suite_add 0 1 "browser: no summary"
  fi
}

if page=$(sh scripts/web.sh | tail -n 1) && [ -f "$page/index.html" ]; then
  if suite_step "console programs build" build_console_programs &&
      suite_step "native Pack build" build_native_pack &&
      suite_step "puppeteer-core install" install_puppeteer; then
    run_browser_tests
  fi
else
  suite_add 0 1 "web page build"
fi
suite_end
