# Counting suites across scripts, sourced, not run. Every suite adds its
# counts to one tally file, named by BASPACK_SUITE_TALLY, which scripts run
# from the one that began the count inherit; so test.sh ends with a single
# line for everything it ran, and a script run on its own (fuzz.sh) ends with
# its own. Each tally line is "PASSED FAILED NAME".
#
#   suite_begin              starts a tally unless the calling script has one
#   suite_add P F NAME       adds P passed and F failed under NAME
#   suite_run NAME CMD...    CMD is one suite: it passes when it exits with 0
#   suite_step NAME CMD...   CMD must work for later suites (a build): counts
#                            only as a failure, and returns its status
#   suite_ctest NAME DIR     runs ctest in DIR; each of its tests counts
#   suite_script NAME CMD... runs a script that adds to the tally itself; if
#                            it fails without adding a failure, that is one
#   suite_end                in the script that began the tally: lists what
#                            failed, prints "N passed, N failed" as the last
#                            line, returns non-zero when any failed

suite_begin() {
  if [ -z "${BASPACK_SUITE_TALLY:-}" ]; then
    BASPACK_SUITE_TALLY=$(mktemp)
    export BASPACK_SUITE_TALLY
    suite_owner=yes
    trap 'rm -f "$BASPACK_SUITE_TALLY"' EXIT
  else
    suite_owner=no
  fi
}

suite_add() {
  echo "$1 $2 $3" >> "$BASPACK_SUITE_TALLY"
}

suite_run() {
  suite_name=$1
  shift
  if "$@"; then
    suite_add 1 0 "$suite_name"
  else
    suite_add 0 1 "$suite_name"
  fi
}

suite_step() {
  suite_name=$1
  shift
  if "$@"; then
    return 0
  else
    suite_add 0 1 "$suite_name"
    return 1
  fi
}

# Reads the counts from ctest's summary line ("N% tests passed, F tests failed
# out of T") and the names from its list of failed tests; no summary line at
# all (ctest could not run) is one failure.
suite_ctest() {
  suite_name=$1
  suite_log=$(mktemp)
  ctest --test-dir "$2" --output-on-failure --no-tests=error -j "${jobs:-$(nproc)}" 2>&1 \
    | tee "$suite_log"
  suite_counts=$(sed -n 's/.* \([0-9]*\) tests* failed out of \([0-9]*\).*/\1 \2/p' "$suite_log" \
    | tail -n 1)
  if [ -z "$suite_counts" ]; then
    suite_add 0 1 "$suite_name: ctest gave no summary"
  else
    set -- $suite_counts
    suite_add $(($2 - $1)) 0 "$suite_name"
    sed -n '/The following tests FAILED:/,$ s/^[[:space:]]*[0-9]* - \(.*\) ([^)]*)$/\1/p' \
      "$suite_log" > "$suite_log.failed"
    while IFS= read -r suite_test; do
      suite_add 0 1 "$suite_name: $suite_test"
    done < "$suite_log.failed"
    suite_unnamed=$(($1 - $(wc -l < "$suite_log.failed")))
    [ "$suite_unnamed" -le 0 ] || suite_add 0 "$suite_unnamed" "$suite_name: unnamed tests"
    rm -f "$suite_log.failed"
  fi
  rm -f "$suite_log"
}

suite_failed_total() {
  awk '{failed += $2} END {print failed + 0}' "$BASPACK_SUITE_TALLY"
}

suite_script() {
  suite_name=$1
  shift
  suite_failed_before=$(suite_failed_total)
  if ! "$@" && [ "$(suite_failed_total)" -eq "$suite_failed_before" ]; then
    suite_add 0 1 "$suite_name"
  fi
}

suite_end() {
  [ "$suite_owner" = yes ] || return 0
  awk '$2 > 0 {name = $0; sub(/^[0-9]+ [0-9]+ /, "", name); print "failed: " name}' \
    "$BASPACK_SUITE_TALLY"
  awk '{passed += $1; failed += $2} END {printf "%d passed, %d failed\n", passed, failed}' \
    "$BASPACK_SUITE_TALLY"
  [ "$(suite_failed_total)" -eq 0 ]
}
