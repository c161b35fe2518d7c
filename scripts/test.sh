#!/bin/sh
# Builds everything and runs the whole test suite: once as built for use,
# once under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz
# target for a bounded time.
. "$(dirname "$0")/setup.sh"

ctest --test-dir build --output-on-failure -j "$(nproc)"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Release -DBASPACK_SANITIZE=ON \
  -DBASPACK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-sanitize -j "$(nproc)"
ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"

sh scripts/fuzz.sh 30
