#!/bin/sh
# Builds both programs, packs the bundled example listing with baspack -o,
# shows the files it wrote, and lists the program back with baslist.
. "$(dirname "$0")/setup.sh"

rm -rf build/example && mkdir -p build/example && cd build/example
../baspack/baspack -o ../../examples/example.txt
echo
echo "example.bas, the program file a Commodore 64 loads:"
od -A x -t x1z -v example.bas
echo
echo "example.out, the lines as converted (keyword codes shown as M-x):"
cat -v example.out
echo
../baslist/baslist example.bas
echo "example.txt, the program listed back by baslist:"
cat example.txt
