#!/bin/sh
# Builds both programs (no tests, no benchmarks), packs the bundled example
# listing with baspack -o, shows the files it wrote, and lists the program
# back with baslist. build/ is configured as every script configures it, by
# the preset release, which asks for GoogleTest even when only the programs
# are built. The programs are build/baspack/baspack and build/baslist/baslist.
. "$(dirname "$0")/setup.sh"
install_missing cmake make g++ libgtest-dev
build_preset release -- baspack baslist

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
echo
echo "The programs are build/baspack/baspack and build/baslist/baslist."
