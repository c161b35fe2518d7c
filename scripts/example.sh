#!/bin/sh
# Builds BASPACK and packs the bundled example listing, then shows the files.
. "$(dirname "$0")/setup.sh"

rm -rf build/example && mkdir -p build/example && cd build/example
../baspack/baspack -o ../../examples/example.txt
echo
echo "example.bas (the program file a Commodore 64 loads):"
od -A x -t x1z -v example.bas
echo
echo "example.out (the lines as converted):"
cat example.out
