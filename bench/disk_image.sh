#!/bin/sh
# Times the whole baslist on a full 35-track disk image against cp of the
# image, without a terminal, as bench/whole_program.sh times one program:
# 30 alternating blocks of 20 runs, the median of the pairwise ratios.
# The image is filled by baspack -d: two programs of the largest loadable
# size, then programs of about 10 blocks until the disk is full.
# Usage: bench/disk_image.sh [build folder] [runs per block] [blocks]
set -eu
build=$(cd "${1:-build}" && pwd)
runs=${2:-20}
blocks=${3:-30}
# The folder to work in may be given (TMPDIR), to compare file systems.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

awk 'BEGIN {
  split("print \"score:\";s;tab(20);\"lives:\";l|for i=1 to 40:poke 1024+i,160:next i|if peek(197)=64 then goto 120|x=int(rnd(1)*38)+1:y=int(rnd(1)*23)+1|rem *** draw the playing field ***|data 169,0,141,32,208,141,33,208,96|gosub 500:a$=chr$(147):print a$;|if x<1 or x>38 then dx=-dx:goto 200", body, "|")
  for (i = 1; i <= 2142; i++) printf "%d %s\r\n", i, body[(i - 1) % 8 + 1]
}' > big1.txt
cp big1.txt big2.txt
"$build/baspack/baspack" -d full.d64 big1.txt < /dev/null > /dev/null 2>&1
"$build/baspack/baspack" -d full.d64 big2.txt < /dev/null > /dev/null 2>&1
n=0
while :; do
  n=$((n + 1))
  head -n 85 big1.txt > "part$n.txt"
  "$build/baspack/baspack" -d full.d64 "part$n.txt" < /dev/null > /dev/null 2> console.txt
  grep -q ERROR console.txt && break
done
left=$(grep -o 'has [0-9]* blocks free' console.txt)
rm -f ./*.txt ./*.bas
awk 'BEGIN { for (i = 0; i < 1000; i++) printf "y" }' > yes.txt
"$build/baslist/baslist" full.d64 < yes.txt > /dev/null 2>&1
echo "image: $(wc -c < full.d64) bytes, $(ls ./*.txt | wc -l) programs listed into $(cat ./*.txt | wc -c) bytes; the image $left"

setsid sh -c '
  build=$0 runs=$1 blocks=$2
  now() { date +%s%N; }
  block() {
    start=$(now); i=0
    while [ $i -lt "$runs" ]; do "$@" < yes.txt > /dev/null 2>&1; i=$((i+1)); done
    echo $(( $(now) - start ))
  }
  b=0; : > ratios
  while [ $b -lt "$blocks" ]; do
    p=$(block "$build/baslist/baslist" full.d64); c=$(block cp full.d64 copy)
    echo "$p $c" >> ratios; b=$((b+1))
  done
  awk "{ printf \"%.4f %s %s\\n\", \$1 / \$2, \$1, \$2 }" ratios | sort -n > sorted
  median=$(sed -n "$(( (blocks + 1) / 2 ))p" sorted)
  awk -v n="$runs" -v low="$(head -n 1 sorted | cut -d" " -f1)" \
      -v high="$(tail -n 1 sorted | cut -d" " -f1)" "{
    printf \"baslist on a full image: %.3f ms a run, cp: %.3f ms a run, median ratio %.2f (blocks %.2f to %.2f)\\n\",
           \$2 / n / 1e6, \$3 / n / 1e6, \$1, low, high }" <<END
$median
END
' "$build" "$runs" "$blocks"
