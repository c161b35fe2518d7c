#!/bin/sh
# Times the whole baspack on a listing of the largest loadable size (about
# 63 KB of program) against cp of the same file, in one run, without a
# terminal. Usage: bench/whole_program.sh [build folder] [runs]
set -eu
build=$(cd "${1:-build}" && pwd)
runs=${2:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# About 40-character lines of everyday code, numbered 1, 2, 3, ... until the
# program would pass 63,000 bytes.
awk -v lines="${3:-2142}" 'BEGIN {
  split("print \"score:\";s;tab(20);\"lives:\";l|for i=1 to 40:poke 1024+i,160:next i|if peek(197)=64 then goto 120|x=int(rnd(1)*38)+1:y=int(rnd(1)*23)+1|rem *** draw the playing field ***|data 169,0,141,32,208,141,33,208,96|gosub 500:a$=chr$(147):print a$;|if x<1 or x>38 then dx=-dx:goto 200", body, "|")
  for (i = 1; i <= lines; i++) printf "%d %s\r\n", i, body[(i - 1) % 8 + 1]
}' > big.txt
printf 'y' > yes.txt

setsid sh -c '
  now() { date +%s%N; }
  "$0/baspack/baspack" big.txt < yes.txt 2> console.txt
  echo "invalid lines: $(grep -c "invalid line" console.txt || true)"
  start=$(now); i=0
  while [ $i -lt "$1" ]; do "$0/baspack/baspack" big.txt < yes.txt 2>/dev/null; i=$((i+1)); done
  middle=$(now); i=0
  while [ $i -lt "$1" ]; do cp big.txt copy.txt; i=$((i+1)); done
  end=$(now)
  echo "listing: $(wc -c < big.txt) bytes, program: $(wc -c < big.bas) bytes"
  awk -v p=$((middle-start)) -v c=$((end-middle)) -v n="$1" "BEGIN {
    printf \"baspack: %.3f ms a run, cp: %.3f ms a run, ratio %.2f\\n\", p/n/1e6, c/n/1e6, p/c }"
' "$build" "$runs"
