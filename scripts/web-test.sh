#!/bin/sh
# Builds the web page and the console programs, and runs the browser tests:
# headless Chromium driven by puppeteer-core, the page served over HTTP and
# opened from disk, every download compared with the console programs' bytes.
# Screenshots go to build-web/test-output/. Installs what is missing when run
# as root. Ends with "N passed, N failed" and a non-zero status on a failure.
. "$(dirname "$0")/setup.sh"
. scripts/suites.sh
suite_begin

# The console programs' build, the browser, the HTTP server and cc1541 (an
# independent maker of the disk images the tests list); npm comes
# with this machine's nodejs. web.sh installs what the page needs.
packages="cmake make g++ chromium python3 util-linux cc1541"
command -v npm >/dev/null 2>&1 || packages="$packages npm"
install_missing $packages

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

# The console programs of this tree give the reference bytes. The test
# prints "ok NAME" or "FAIL NAME: WHY" for each case and "N passed, N failed"
# last.
browser_tests() {
  echo "--- web page build" && page=$(sh scripts/web.sh) && page=$(echo "$page" | tail -n 1) &&
    echo "--- console programs build" && build_programs baspack baslist &&
    echo "--- native Pack build" && build_native_pack &&
    echo "--- puppeteer-core install" && install_puppeteer &&
    echo "--- browser tests" && rm -rf build-web/test-output &&
    node tests/web/page_test.js "$page" build build-web/test-output build-web/native_pack
}

suite_run "browser" summary browser_tests
suite_end
