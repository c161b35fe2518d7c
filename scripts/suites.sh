# Running and counting test suites, sourced after setup.sh, not run. A suite
# runs with its whole output in build/test-logs/NAME.log and shows one line:
# its name, its counts and its time. Every suite adds its tests to one tally
# file, named by BASPACK_SUITE_TALLY, which scripts run from the one that
# began the count inherit; so test.sh ends with a single summary for
# everything it ran, and a script run on its own (fuzz.sh) ends with its own.
# Each tally line is "passed N SUITE", "failed N SUITE: TEST" or
# "skipped N SUITE: TEST (REASON)".
#
#   suite_begin                starts a tally unless the calling script has
#                              one
#   suite_run NAME KIND CMD... runs CMD as the suite NAME; KIND says how its
#                              tests are counted:
#       status     CMD is one test: it passes when it exits with 0
#       ctest:DIR  CMD runs ctest in DIR: each of its tests counts, and the
#                  suite's line shows how many ran with each label
#       summary    CMD prints "ok NAME" or "FAIL NAME[: DETAIL]" for each of
#                  its tests and "N passed, N failed" last (the browser
#                  suite's own count)
#     A CMD of several steps prints "--- STEP" before each; when it fails
#     before anything is counted, the last step named is the failure.
#   suite_script NAME CMD...   runs a script that counts its own suites; if it
#                              fails without adding a failure, that is one
#   suite_end                  in the script that began the tally: lists what
#                              was skipped and what failed, prints "N passed,
#                              N failed" as the last line, returns non-zero
#                              when any failed
# With BASPACK_VERBOSE=1 every suite's output is shown as it runs as well.

suite_begin() {
  mkdir -p "$logs"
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

suite_failed_total() {
  awk '$1 == "failed" {n += $2} END {print n + 0}' "$BASPACK_SUITE_TALLY"
}

suite_run() {
  suite_name=$1
  suite_kind=$2
  shift 2
  suite_log=$logs/$(echo "$suite_name" | tr 'A-Z ' 'a-z-').log
  suite_start=$(date +%s)
  if [ "${BASPACK_VERBOSE:-}" = 1 ]; then
    { "$@" 2>&1 && echo 0 > "$suite_log.status" || echo $? > "$suite_log.status"; } |
      tee "$suite_log"
  else
    { "$@" && echo 0 > "$suite_log.status" || echo $? > "$suite_log.status"; } \
      > "$suite_log" 2>&1
  fi
  suite_status=$(cat "$suite_log.status")
  rm -f "$suite_log.status"
  suite_seconds=$(($(date +%s) - suite_start))

  suite_counts=$(mktemp)
  case $suite_kind in
    status)
      if [ "$suite_status" -eq 0 ]; then
        echo "passed 1"
      else
        echo "failed 1"
      fi > "$suite_counts" ;;
    ctest:*) suite_count_ctest "${suite_kind#ctest:}" < "$suite_log" > "$suite_counts" ;;
    summary) suite_count_summary < "$suite_log" > "$suite_counts" ;;
  esac
  # Nothing counted: the suite stopped before its tests, at its last step.
  if ! grep -q -v '^label ' "$suite_counts"; then
    suite_stop=$(sed -n 's/^--- //p' "$suite_log" | tail -n 1)
    echo "failed 1 stopped at ${suite_stop:-its start}"
  elif [ "$suite_status" -ne 0 ] && ! grep -q '^failed' "$suite_counts"; then
    echo "failed 1 exit status $suite_status"
  fi >> "$suite_counts"
  grep -v '^label ' "$suite_counts" |
    sed "s/^\([a-z]* [0-9]*\)\$/\1 $suite_name/; t
         s/^\([a-z]* [0-9]*\) /\1 $suite_name: /" >> "$BASPACK_SUITE_TALLY"
  awk -v name="$suite_name" -v seconds="$suite_seconds" '
    $1 == "label" { labels = labels (labels == "" ? "   " : ", ") $3 " " $2; next }
    { n[$1] += $2 }
    END {
      counts = sprintf("%d passed", n["passed"])
      if (n["failed"]) counts = counts sprintf(", %d failed", n["failed"])
      if (n["skipped"]) counts = counts sprintf(", %d skipped", n["skipped"])
      printf "%-18s %-34s %5d s%s\n", name, counts, seconds, labels
    }' "$suite_counts"
  rm -f "$suite_counts"
}

# ctest's summary, "N% tests passed, F tests failed out of T", counts the
# skipped tests as passed; they are listed under "The following tests did not
# run:" and the failed ones under "The following tests FAILED:". A skip's
# reason is the text GoogleTest wrote after "Skipped" in the test's output,
# which ctest keeps in DIR's Testing/Temporary/LastTest.log. A test of a
# table is shown without the "  # GetParam() = ..." that ctest adds to its
# name. Under "Label Time Summary:" each label has a line
# "LABEL = T sec*proc (N tests)"; they come out as "label N LABEL", for the
# suite's line alone.
suite_count_ctest() {
  awk -v last="$1/Testing/Temporary/LastTest.log" '
    function reason(test) {
      if (!read_reasons) {
        read_reasons = 1
        while ((getline line < last) > 0) {
          if (line ~ /^[0-9]+\/[0-9]+ Testing: /) {
            current = line
            sub(/^[0-9]+\/[0-9]+ Testing: /, "", current)
          } else if (line ~ /: Skipped$/) {
            taking = 1
          } else if (line ~ /^\[  SKIPPED \]/) {
            taking = 0
          } else if (taking && line != "") {
            why[current] = why[current] (why[current] == "" ? "" : " ") line
          }
        }
      }
      return why[test] == "" ? "no reason given" : why[test]
    }
    / tests? failed out of [0-9]+$/ {
      total = $NF; failures = $(NF - 5); summary = 1
    }
    /^Label Time Summary:$/ { list = "labels"; next }
    list == "labels" && /^[^ \t]+ += .* \([0-9]+ tests?\)$/ {
      count = $0
      sub(/ tests?\)$/, "", count)
      sub(/.*\(/, "", count)
      print "label " count " " $1
      next
    }
    /^The following tests did not run:$/ { list = "skipped"; next }
    /^The following tests FAILED:$/ { list = "failed"; next }
    list != "" && /^[ \t]+[0-9]+ - / {
      test = $0
      sub(/^[ \t]+[0-9]+ - /, "", test)
      state = test
      sub(/ \([^)]*\)$/, "", test)
      sub(/.* \(/, "", state)
      sub(/\)$/, "", state)
      shown = test
      sub(/  # GetParam\(\) = .*/, "", shown)
      if (list == "failed") {
        print "failed 1 " shown (state == "Failed" ? "" : " (" state ")"); named++
      } else if (state == "Skipped") {
        print "skipped 1 " shown " (" reason(test) ")"; skipped++
      }
      next
    }
    { list = "" }
    END {
      if (!summary) exit
      print "passed " (total - failures - skipped)
      if (failures > named) print "failed " (failures - named) " unnamed tests"
    }'
}

suite_count_summary() {
  awk '
    /^FAIL / { test = substr($0, 6); sub(/: .*/, "", test); print "failed 1 " test; named++ }
    /^[0-9]+ passed, [0-9]+ failed$/ { passed = $1; failures = $3; summary = 1 }
    END {
      if (!summary) exit
      print "passed " passed
      if (failures > named) print "failed " (failures - named) " unnamed tests"
    }'
}

suite_script() {
  suite_name=$1
  shift
  suite_failed_before=$(suite_failed_total)
  if ! "$@" && [ "$(suite_failed_total)" -eq "$suite_failed_before" ]; then
    suite_add failed 1 "$suite_name"
  fi
}

suite_end() {
  [ "$suite_owner" = yes ] || return 0
  awk '$1 == "skipped" || $1 == "failed" {
         line = $0; sub(/^[a-z]+ [0-9]+ /, "", line)
         print $1 ": " line ($2 > 1 ? " (" $2 ")" : "")
       }' "$BASPACK_SUITE_TALLY" | sort -s -k 1,1r
  echo "logs in $logs/"
  awk '$1 == "passed" {p += $2} $1 == "failed" {f += $2}
       END {printf "%d passed, %d failed\n", p, f}' "$BASPACK_SUITE_TALLY"
  [ "$(suite_failed_total)" -eq 0 ]
}
