#!/bin/sh
# Installs what the suites need, then runs them all, each whether or not an
# earlier one failed: the example command; the test suite as built for use
# (this includes the Debian package, checked by lintian) and again under
# AddressSanitizer and UndefinedBehaviorSanitizer; each fuzz target for a
# bounded time; the Windows suites under wine; the web page's in headless
# Chromium. It prints one line per suite (its counts and time; its whole
# output is in build/test-logs/), then what was skipped and why and what
# failed, and last "N passed, N failed", which counts every test, fuzz target
# and browser case; the exit status is non-zero when any failed.
# BASPACK_VERBOSE=1 shows each suite's output as it runs as well.
. "$(dirname "$0")/setup.sh"
. scripts/suites.sh
suite_begin
install_missing cmake make g++ libgtest-dev libbenchmark-dev tmux strace dpkg-dev groff-base man-db \
  lintian cc1541

release_tests() {
  echo "--- build" && build_preset release &&
    echo "--- ctest" &&
    ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"
}

sanitizer_tests() {
  echo "--- build" &&
    build_preset sanitize &&
    echo "--- ctest" &&
    ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j "$jobs"
}

suite_run "example command" status sh scripts/example.sh
suite_run "Release" ctest:build release_tests
suite_run "sanitizers" ctest:build-sanitize sanitizer_tests
suite_script "fuzz" sh scripts/fuzz.sh 30
# The suites of the other platforms; each adds its own counts.
suite_script "scripts/windows-test.sh" sh scripts/windows-test.sh
suite_script "scripts/web-test.sh" sh scripts/web-test.sh
suite_end
