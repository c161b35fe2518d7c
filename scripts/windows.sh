#!/bin/sh
# Cross-builds baspack.exe and baslist.exe for 64-bit Windows with MinGW-w64
# into build-windows/, from the same sources as the Linux build, and makes
# the wine prefix the tests run them in (build-windows/wine). Installs what is
# missing when run as root. The last line printed is the folder that holds
# the two programs.
. "$(dirname "$0")/setup.sh"
install_missing cmake make g++-mingw-w64-x86-64-posix googletest wine wine64

build_preset windows >&2

# The prefix, made once, headless; the emulator wrapper makes it otherwise.
sh scripts/wine-run.sh "$PWD/build-windows/wine" cmd /c exit 0 </dev/null >/dev/null 2>&1
echo "$PWD/build-windows"
