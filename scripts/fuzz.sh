#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for a bounded time,
# seeded from the test fixtures and the bundled example. Any finding fails,
# and so does an input that takes longer than 10 seconds.
# Usage: scripts/fuzz.sh [seconds per target]
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-30}

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
  -DBASPACK_FUZZ=ON -DBASPACK_BUILD_TESTS=OFF -DBASPACK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)"

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p build-fuzz/findings
for target in line_reader tokenizer baspack baslist; do
  mkdir -p "$corpus/$target"
  log="$corpus/$target.log"
  if ! build-fuzz/tests/fuzz/${target}_fuzz -max_total_time="$seconds" -max_len=65536 -timeout=10 \
      -artifact_prefix="build-fuzz/findings/$target-" "$corpus/$target" tests/fixtures examples > "$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz target $target found a failure"
    exit 1
  fi
  echo "fuzz target $target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log")"
done
