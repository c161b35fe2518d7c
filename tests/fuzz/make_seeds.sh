#!/bin/sh
# Writes the seeds no fixture reaches into SEEDS_DIR: in short/, a listing
# whose last line would pass the end of memory (249 lines of 250 codes each,
# from 0x0801; its program needs more BASIC memory than the machine has), the
# names that spell a `{` themselves, and the program fixtures of FIXTURES_DIR
# as the baslist target takes a program: after a first byte that chooses the
# size of the pieces it is fed in; in long/, for the runs with long inputs, a
# text line and a program line (after such a first byte) of more than 1 MiB.
# Usage: make_seeds.sh SEEDS_DIR FIXTURES_DIR
set -eu
seeds=$1 fixtures=$2
mkdir -p "$seeds/short" "$seeds/long"
awk 'BEGIN { body = ""; for (i = 0; i < 250; i++) body = body "?"
             for (n = 1; n <= 249; n++) printf "%d %s\n", n, body }' \
  > "$seeds/short/end_of_memory.txt"
printf '0 {{}\r\n2 {3 {}\r\n3 {a,{}\r\n' > "$seeds/short/brace_names.txt"
piece=0
for program in "$fixtures"/*.bas; do
  { printf "\\00$piece"; cat "$program"; } > "$seeds/short/pieces_$(basename "$program")"
  piece=$(((piece + 3) % 8))
done
{ printf '10 print "'; head -c 1048577 /dev/zero | tr '\000' x; printf '"\r\n20 ?\r\n'; } \
  > "$seeds/long/long_line.txt"
{ printf '\007\001\010\007\010\012\000\231'; head -c 1100000 /dev/zero | tr '\000' A; } \
  > "$seeds/long/long_program_line.prg"
