#!/bin/sh
# Writes the seeds no fixture reaches into SEEDS_DIR: a listing whose last
# line would pass the end of memory (249 lines of 250 codes each, from
# 0x0801) in short/, and a text line and a program line of more than 1 MiB in
# long/, for the runs with long inputs.
# Usage: make_seeds.sh SEEDS_DIR
set -eu
seeds=$1
mkdir -p "$seeds/short" "$seeds/long"
awk 'BEGIN { body = ""; for (i = 0; i < 250; i++) body = body "?"
             for (n = 1; n <= 249; n++) printf "%d %s\n", n, body }' \
  > "$seeds/short/end_of_memory.txt"
{ printf '10 print "'; head -c 1048577 /dev/zero | tr '\000' x; printf '"\r\n20 ?\r\n'; } \
  > "$seeds/long/long_line.txt"
{ printf '\001\010\007\010\012\000\231'; head -c 1100000 /dev/zero | tr '\000' A; } \
  > "$seeds/long/long_program_line.prg"
