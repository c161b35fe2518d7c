#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for a bounded time,
# seeded from the test fixtures and the bundled example. Each target is one
# suite: any finding fails it, and so does an input that takes longer than 10
# seconds. Run on its own, the last line counts the targets that passed and
# failed; run from test.sh, they count in its summary.
# Usage: scripts/fuzz.sh [seconds per target]
. "$(dirname "$0")/setup.sh"
. scripts/suites.sh
seconds=${1:-30}
suite_begin

build_fuzz_targets() {
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
    -DBASPACK_FUZZ=ON -DBASPACK_BUILD_TESTS=OFF -DBASPACK_BUILD_BENCHMARKS=OFF >/dev/null &&
    cmake --build build-fuzz -j "$jobs"
}

# The corpus a run grows is kept in build-fuzz/corpus until the next run.
fuzz_target() {
  target=$1
  corpus=build-fuzz/corpus/$target
  log=build-fuzz/corpus/$target.log
  mkdir -p "$corpus"
  if build-fuzz/tests/fuzz/"${target}_fuzz" -max_total_time="$seconds" -max_len=65536 \
      -timeout=10 -artifact_prefix="build-fuzz/findings/$target-" "$corpus" tests/fixtures \
      examples > "$log" 2>&1; then
    echo "fuzz target $target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log")"
  else
    tail -n 40 "$log"
    echo "fuzz target $target found a failure"
    return 1
  fi
}

if suite_step "fuzz targets build" build_fuzz_targets; then
  rm -rf build-fuzz/corpus
  mkdir -p build-fuzz/findings
  for target in line_reader tokenizer baspack baslist names; do
    suite_run "fuzz target $target" fuzz_target "$target"
  done
fi
suite_end
