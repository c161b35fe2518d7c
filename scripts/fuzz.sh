#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for a bounded time,
# seeded from the test fixtures and the bundled example. Each target counts
# as one test: any finding fails it, and so does an input that takes longer
# than 10 seconds. Installs what is missing when run as root. Run on its own,
# the last line counts the targets that passed and failed; run from test.sh,
# they count in its summary.
# Usage: scripts/fuzz.sh [seconds per target]
. "$(dirname "$0")/setup.sh"
. scripts/suites.sh
seconds=${1:-30}
suite_begin
install_missing cmake make clang libclang-rt-dev

# The corpus a run grows is kept in build-fuzz/corpus until the next run.
fuzz_target() {
  target=$1
  corpus=build-fuzz/corpus/$target
  log=build-fuzz/corpus/$target.log
  mkdir -p "$corpus"
  if build-fuzz/tests/fuzz/"${target}_fuzz" -max_total_time="$seconds" -max_len=65536 \
      -timeout=10 -artifact_prefix="build-fuzz/findings/$target-" "$corpus" tests/fixtures \
      examples > "$log" 2>&1; then
    echo "ok   $target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log")"
  else
    tail -n 40 "$log"
    echo "FAIL $target: found a failure, saved in build-fuzz/findings/"
    return 1
  fi
}

# Each target runs whether or not an earlier one failed.
fuzz_targets() {
  echo "--- build" &&
    build_tree build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DBASPACK_FUZZ=ON \
      -DBASPACK_BUILD_TESTS=OFF -DBASPACK_BUILD_BENCHMARKS=OFF || return 1
  rm -rf build-fuzz/corpus
  mkdir -p build-fuzz/findings
  fuzz_passed=0
  fuzz_failed=0
  for target in line_reader tokenizer baspack baslist names roundtrip disk_image; do
    if fuzz_target "$target"; then
      fuzz_passed=$((fuzz_passed + 1))
    else
      fuzz_failed=$((fuzz_failed + 1))
    fi
  done
  echo "$fuzz_passed passed, $fuzz_failed failed"
  [ "$fuzz_failed" -eq 0 ]
}

suite_run "fuzz targets" summary fuzz_targets
suite_end
