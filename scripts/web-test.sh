#!/bin/sh
# Builds the web page and the console programs, and runs the browser tests:
# headless Chromium driven by puppeteer-core, the page served over HTTP and
# opened from disk, every download compared with the console programs' bytes.
# Screenshots go to build-web/test-output/. Installs what is missing when run
# as root. Ends with "N passed, N failed" and a non-zero status on a failure.
. "$(dirname "$0")/setup.sh"
. scripts/suites.sh
suite_begin

# The console programs' build (with its tests, to which the native Pack of
# the speed comparison belongs), the browser, the HTTP server and cc1541 (an
# independent maker of the disk images the tests list); npm comes with this
# machine's nodejs. web.sh installs what the page needs.
packages="cmake make g++ libgtest-dev chromium python3 util-linux cc1541"
command -v npm >/dev/null 2>&1 || packages="$packages npm"
install_missing $packages

# puppeteer-core as locked (it brings no browser of its own); installed again
# whenever the lock file differs from the one installed last.
install_puppeteer() {
  cmp -s tests/web/package-lock.json tests/web/node_modules/.installed-lock.json && return 0
  (cd tests/web && npm ci --no-audit --no-fund) &&
    cp tests/web/package-lock.json tests/web/node_modules/.installed-lock.json
}

# The cases are one ctest test of the web build (web/CMakeLists.txt), which
# prints "ok NAME" or "FAIL NAME: WHY" for each case and "N passed, N failed"
# last. ctest puts the test's number before each line of its output, which
# goes here; ctest's status comes out of the pipe on descriptor 4.
browser_cases() {
  browser_status=$({ {
    ctest --test-dir build-web -L browser --no-tests=error -V 2>&1 && echo 0 >&4 || echo $? >&4
  } | sed -u 's/^[0-9]*: //' >&3; } 4>&1)
  return "$browser_status"
} 3>&1

# The console programs of this tree give the reference bytes.
browser_tests() {
  echo "--- web page build" && sh scripts/web.sh > /dev/null &&
    echo "--- console programs build" && build_preset release -- baspack baslist native_pack &&
    echo "--- puppeteer-core install" && install_puppeteer &&
    echo "--- browser tests" && rm -rf build-web/test-output && browser_cases
}

suite_run "browser" summary browser_tests
suite_end
