#!/bin/sh
# One fuzz target as one test: two thirds of SECONDS on inputs of up to
# 64 KiB, seeded from the fixtures, the bundled example and the short seeds,
# the rest on inputs long enough for the 1 MiB line bounds, which shorter ones
# never reach. Both runs grow one corpus, BUILD_DIR/corpus/TARGET, kept until
# the target's next run. Any finding fails the test and is saved in
# BUILD_DIR/findings/; so is an input that takes longer than 10 seconds.
# Usage: run_target.sh FUZZER TARGET SECONDS BUILD_DIR SOURCE_DIR
set -eu
fuzzer=$1 target=$2 seconds=$3 build=$4 source=$5
corpus=$build/corpus/$target
rm -rf "$corpus" "$corpus".*.log
mkdir -p "$corpus" "$build/findings"

# RUN_SECONDS on inputs of at most MAX_LEN bytes, seeded from the folders
# after them.
fuzz_run() {
  run_seconds=$1 max_len=$2
  shift 2
  log=$corpus.$max_len.log
  if "$fuzzer" -max_total_time="$run_seconds" -max_len="$max_len" -timeout=10 \
      -artifact_prefix="$build/findings/$target-" "$corpus" "$@" > "$log" 2>&1; then
    echo "ok   $target (inputs up to $max_len bytes):" \
      "$(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log")"
  else
    tail -n 40 "$log"
    echo "FAIL $target: found a failure, saved in $build/findings/"
    return 1
  fi
}

short_seconds=$((seconds * 2 / 3))
fuzz_run "$short_seconds" 65536 "$source/tests/fixtures" "$source/examples" "$build/seeds/short"
fuzz_run $((seconds - short_seconds)) 1200000 "$build/seeds/long"
