#!/bin/sh
# Builds the Debian package, unpacks it into a scratch folder and runs the
# unpacked programs on the bundled example; the manual pages must render
# without a warning. Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch/package" > "$scratch/cpack.log") || {
  cat "$scratch/cpack.log"; exit 1; }
package=$(ls "$scratch"/package/*.deb)
dpkg-deb -x "$package" "$scratch/root"
dpkg-deb -f "$package" Package Version Depends Description | head -n 4

for page in baspack baslist; do
  file="$scratch/root/usr/share/man/man1/$page.1.gz"
  warnings=$(gzip -dc "$file" | groff -man -ww -z 2>&1)
  if [ -n "$warnings" ]; then echo "$page.1: $warnings"; exit 1; fi
  warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then echo "$page.1: $warnings"; exit 1; fi
done

# The unpacked programs, without a terminal, on the bundled example.
mkdir "$scratch/work"
cd "$scratch/work"
setsid "$scratch/root/usr/bin/baspack" -o "$source/examples/example.txt" < /dev/null 2> pack.log
head -c 2 example.bas | od -A n -t x1 | grep -q '01 08' || { echo "example.bas: no load address"; exit 1; }
cp example.bas listed.bas
setsid "$scratch/root/usr/bin/baslist" listed.bas < /dev/null 2> list.log
grep -q '^10 rem   guess the number' listed.txt || { cat list.log; echo "listed.txt is wrong"; exit 1; }
lines=$(wc -l < listed.txt)
[ "$lines" -eq "$(wc -l < "$source/examples/example.txt")" ] || { echo "listed $lines lines"; exit 1; }
echo "package test passed: $(basename "$package")"
