#!/bin/sh
# Times the whole baspack on a listing of the largest loadable size (about
# 63 KB of program) against cp of the same file, and the whole baslist on the
# program that gives against cp of that, in one run, without a terminal.
# Each program and its cp run in 30 alternating blocks of 20 runs; the median
# of the blocks' pairwise ratios is reported, which keeps the figure steady on
# a busy machine. Each is timed twice: writing new outputs (the speed bar),
# and replacing the outputs of the block before, which also waits for the
# disk (a replaced file is synced before its rename) where cp does not.
# With the options -c, both programs run with -c and every line of the
# listing holds a control code by name. More options for both programs (-s,
# -k 64er, say) may follow; the listing stays the same.
# Usage: bench/whole_program.sh [build folder] [runs per block] [blocks] [listing lines or ""] [-c] [more options]
set -eu
build=$(cd "${1:-build}" && pwd)
runs=${2:-20}
blocks=${3:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# About 40-character lines of everyday code, numbered 1, 2, 3, ... as many as
# fit in a program that a Commodore 64 can load.
options=${5:-}
more=${6:-}
# As many lines as fit in a program a Commodore 64 can load; with names the
# lines are longer, and fewer fit.
[ "$options" = "-c" ] && fit=2090 || fit=2142
awk -v lines="${4:-$fit}" -v names="$options" 'BEGIN {
  split("print \"score:\";s;tab(20);\"lives:\";l|for i=1 to 40:poke 1024+i,160:next i|if peek(197)=64 then goto 120|x=int(rnd(1)*38)+1:y=int(rnd(1)*23)+1|rem *** draw the playing field ***|data 169,0,141,32,208,141,33,208,96|gosub 500:a$=chr$(147):print a$;|if x<1 or x>38 then dx=-dx:goto 200", body, "|")
  # With names, a name takes the place of a character in every line.
  if (names == "-c") split("print \"{clr}core:\";s;tab(20);\"lives:\";l|for i=1 to 40:poke 1024+i,160:next{$20}i|if peek(197)=64 then goto 120:rem{rvon}|x=int(rnd(1)*38)+1:y=int(rnd(1)*23)+~|rem *** draw the {CBM-A} field ***|data 169,0,141,{$33}2,208,141,33,208,96|gosub 500:a$=chr$(147):print a$;\"{3 down}\"|if x<1 or x>38 then dx=-dx:goto 200:rem{wht}", body, "|")
  for (i = 1; i <= lines; i++) printf "%d %s\r\n", i, body[(i - 1) % 8 + 1]
}' > big.txt
# One answer for each output there from the run before (NAME.ref too, with -k ahoy1).
printf 'yy' > yes.txt
# One name for each run of a block, so that a block writes new outputs or
# replaces those of the last, as it is told.
i=0
while [ $i -lt "$runs" ]; do ln big.txt "b$i.txt"; i=$((i+1)); done

setsid sh -c '
  build=$0 runs=$1 blocks=$2 options="$3${4:+ $4}"
  now() { date +%s%N; }
  # Nanoseconds for $runs runs of the command line in $@ with its input
  # (the last argument) as b0.EXT, b1.EXT, ...; for new outputs the outputs
  # (bN.OUT, $written) are removed first. cp writes cN.copy.
  block() {
    [ "$mode" = new ] && rm -f b[0-9]*."$written" b[0-9]*.ref c[0-9]*.copy
    start=$(now); i=0
    while [ $i -lt "$runs" ]; do
      case $1 in
        cp) cp "b$i.$extension" "c$i.copy" ;;
        *) "$@" "b$i.$extension" < yes.txt > /dev/null 2>&1 ;;
      esac
      i=$((i+1))
    done
    echo $(( $(now) - start ))
  }
  # Median ratio and times of a program against cp, over alternating blocks.
  compare() {
    name=$1 extension=$2 written=$3; shift 3
    b=0; : > ratios
    while [ $b -lt "$blocks" ]; do
      p=$(block "$@"); c=$(block cp)
      echo "$p $c" >> ratios; b=$((b+1))
    done
    awk "{ printf \"%.4f %s %s\\n\", \$1 / \$2, \$1, \$2 }" ratios | sort -n > sorted
    median=$(sed -n "$(( (blocks + 1) / 2 ))p" sorted)
    awk -v name="$name" -v n="$runs" -v low="$(head -n 1 sorted | cut -d" " -f1)" \
        -v high="$(tail -n 1 sorted | cut -d" " -f1)" "{
      printf \"%s: %.3f ms a run, cp: %.3f ms a run, median ratio %.2f (blocks %.2f to %.2f)\\n\",
             name, \$2 / n / 1e6, \$3 / n / 1e6, \$1, low, high }" <<END
$median
END
  }
  "$build/baspack/baspack" $options big.txt < yes.txt 2> console.txt
  echo "invalid lines: $(grep -c "invalid line" console.txt || true)"
  cp big.bas prog.bas
  "$build/baslist/baslist" $options prog.bas < yes.txt 2> /dev/null
  echo "listing: $(wc -c < big.txt) bytes, program: $(wc -c < big.bas) bytes, listed: $(wc -c < prog.txt) bytes"
  # Then b0.bas ... are names of the program, listed into b0.txt ...
  for mode in new replacing; do
    compare "baspack${options:+ $options}, $mode outputs" txt bas "$build/baspack/baspack" $options
  done
  i=0
  while [ $i -lt "$runs" ]; do rm -f "b$i.txt" "b$i.bas"; ln prog.bas "b$i.bas"; i=$((i+1)); done
  for mode in new replacing; do
    compare "baslist${options:+ $options}, $mode outputs" bas txt "$build/baslist/baslist" $options
  done
' "$build" "$runs" "$blocks" "$options" "$more"
