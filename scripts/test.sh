#!/bin/sh
# Installs what the suites need, then runs them all, each whether or not an
# earlier one failed: the example command; the test suite as built for use
# (this includes the Debian package, checked by lintian) and again under
# AddressSanitizer and UndefinedBehaviorSanitizer; each fuzz target for a
# bounded time; the Windows suites under wine; the web page's in headless
# Chromium. The last line counts every test, fuzz target and browser case,
# "N passed, N failed"; the exit status is non-zero when any failed.
. "$(dirname "$0")/setup.sh"
. scripts/suites.sh
install_missing cmake make g++ clang libclang-rt-dev libgtest-dev libbenchmark-dev tmux \
  dpkg-dev groff-base man-db lintian
suite_begin

# Output only when it fails: the example's own output is long.
run_example() {
  mkdir -p build
  sh scripts/example.sh > build/example.log 2>&1 || { cat build/example.log; return 1; }
}

build_tree() {
  tree=$1
  shift
  cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null &&
    cmake --build "$tree" -j "$jobs"
}

suite_run "example command" run_example

if suite_step "Release build" build_tree build -DBASPACK_BUILD_TESTS=ON \
    -DBASPACK_BUILD_BENCHMARKS=ON; then
  suite_ctest "Release" build
fi

if suite_step "sanitizer build" build_tree build-sanitize -DBASPACK_SANITIZE=ON \
    -DBASPACK_BUILD_TESTS=ON -DBASPACK_BUILD_BENCHMARKS=OFF; then
  suite_ctest "sanitizers" build-sanitize
fi

suite_script "fuzz" sh scripts/fuzz.sh 30

# The suites of the other platforms; each adds its own counts.
suite_script "scripts/windows-test.sh" sh scripts/windows-test.sh
suite_script "scripts/web-test.sh" sh scripts/web-test.sh

suite_end
