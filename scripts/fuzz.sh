#!/bin/sh
# Builds the libFuzzer targets with clang 19 (whose C++ library support has
# std::source_location) and runs each for a bounded time,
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
install_missing cmake make clang-19 libclang-rt-19-dev

# Seeds no fixture reaches: a listing whose last line would pass the end of
# memory (249 lines of 250 codes each, from 0x0801), and a text line and a
# program line of more than 1 MiB, for the run with long inputs.
make_seeds() {
  mkdir -p build-fuzz/seeds/short build-fuzz/seeds/long
  awk 'BEGIN { body = ""; for (i = 0; i < 250; i++) body = body "?"
               for (n = 1; n <= 249; n++) printf "%d %s\n", n, body }' \
    > build-fuzz/seeds/short/end_of_memory.txt
  { printf '10 print "'; head -c 1048577 /dev/zero | tr '\000' x; printf '"\r\n20 ?\r\n'; } \
    > build-fuzz/seeds/long/long_line.txt
  { printf '\001\010\007\010\012\000\231'; head -c 1100000 /dev/zero | tr '\000' A; } \
    > build-fuzz/seeds/long/long_program_line.prg
}

# The corpus a run grows is kept in build-fuzz/corpus until the next run.
# RUN is one run of a target for SECONDS with inputs of at most MAX_LEN bytes.
fuzz_run() {
  target=$1 run_seconds=$2 max_len=$3
  shift 3
  corpus=build-fuzz/corpus/$target
  log=build-fuzz/corpus/$target.$max_len.log
  mkdir -p "$corpus"
  if build-fuzz/tests/fuzz/"${target}_fuzz" -max_total_time="$run_seconds" -max_len="$max_len" \
      -timeout=10 -artifact_prefix="build-fuzz/findings/$target-" "$corpus" "$@" \
      > "$log" 2>&1; then
    echo "ok   $target (inputs up to $max_len bytes):" \
      "$(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log")"
  else
    tail -n 40 "$log"
    echo "FAIL $target: found a failure, saved in build-fuzz/findings/"
    return 1
  fi
}

# Two thirds of a target's time on inputs of up to 64 KiB, the rest on
# inputs long enough for the 1 MiB line bounds, which shorter ones never
# reach; both grow one corpus.
fuzz_target() {
  short_seconds=$((seconds * 2 / 3))
  fuzz_run "$1" "$short_seconds" 65536 tests/fixtures examples build-fuzz/seeds/short &&
    fuzz_run "$1" $((seconds - short_seconds)) 1200000 build-fuzz/seeds/long
}

# Each target runs whether or not an earlier one failed.
fuzz_targets() {
  echo "--- build" &&
    build_tree build-fuzz -DCMAKE_CXX_COMPILER=clang++-19 -DBASPACK_FUZZ=ON \
      -DBASPACK_BUILD_TESTS=OFF -DBASPACK_BUILD_BENCHMARKS=OFF || return 1
  rm -rf build-fuzz/corpus build-fuzz/seeds
  mkdir -p build-fuzz/findings
  make_seeds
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
