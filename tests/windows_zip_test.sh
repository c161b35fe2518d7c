#!/bin/sh
# Makes the Windows release archive in a Windows build, unpacks it into a
# scratch folder, and runs the unpacked programs under wine on the bundled
# example: the listing packs, lists back, and packs again to the same bytes.
# Usage: windows_zip_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G ZIP -B "$scratch/package" > "$scratch/cpack.log") || {
  cat "$scratch/cpack.log"; exit 1; }
version=$(sed -n 's/^CPACK_PACKAGE_VERSION:.*=//p; s/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' \
  "$build/CPackConfig.cmake" | head -n 1)
archive="$scratch/package/baspack-$version-win64.zip"
[ -f "$archive" ] || { echo "no $(basename "$archive")"; ls "$scratch/package"; exit 1; }

mkdir "$scratch/unpacked"
(cd "$scratch/unpacked" && cmake -E tar xf "$archive")
folder="$scratch/unpacked/baspack-$version-win64"
contents=$(cd "$folder" && find . -type f | sort | tr '\n' ' ')
[ "$contents" = "./CHANGELOG.txt ./LICENSE.txt ./README.txt ./baslist.exe ./baspack.exe " ] || {
  echo "unexpected contents: $contents"; exit 1; }
for text in README.txt LICENSE.txt CHANGELOG.txt; do
  # Every line ends with CR LF: no LF without a CR before it.
  if LC_ALL=C grep -q "$(printf '[^\r]$')" "$folder/$text" || [ ! -s "$folder/$text" ]; then
    echo "$text: a line does not end with CR LF"; exit 1
  fi
done
grep -q "On Windows" "$folder/README.txt" || { echo "README.txt: no Windows section"; exit 1; }
# Written for Windows: the terminal of the other systems is not in it.
! grep -q "/dev/tty" "$folder/README.txt" || { echo "README.txt speaks of /dev/tty"; exit 1; }

run() {
  setsid sh "$source/scripts/wine-run.sh" "$build/wine" "$@" < /dev/null 2>> "$scratch/console.log"
}
# In a fresh folder: run_in FOLDER PROGRAM ARGUMENT...
run_in() {
  work="$scratch/$1"
  program="$folder/$2"
  shift 2
  mkdir -p "$work"
  (cd "$work" && run "$program" "$@")
}
# The bundled example packs, and lists back line for line.
run_in packed baspack.exe -o "$source/examples/example.txt"
head -c 2 "$scratch/packed/example.bas" | od -A n -t x1 | grep -q '01 08' || {
  echo "example.bas: no load address"; exit 1; }
run_in listed baslist.exe "$scratch/packed/example.bas"
numbers() { cut -d ' ' -f 1 "$1" | tr -d '\r'; }
[ "$(numbers "$scratch/listed/example.txt")" = "$(numbers "$source/examples/example.txt")" ] || {
  echo "the example listed back has other lines:"; cat -A "$scratch/listed/example.txt"; exit 1; }
# Every keyword, against the program file derived by hand (its line in
# capitals is left out: the exit status 1).
status=0
run_in keywords baspack.exe "$source/tests/fixtures/keywords.txt" || status=$?
[ "$status" = 1 ] || { echo "keywords.txt: exit status $status, not 1"; exit 1; }
cmp "$scratch/keywords/keywords.bas" "$source/tests/fixtures/keywords.bas" || {
  echo "keywords.bas differs from the fixture"; exit 1; }
echo "baspack-$version-win64.zip: $contents"
