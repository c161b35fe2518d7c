#!/bin/sh
# Runs a Windows program under wine, in a wine prefix of the build's own.
# CMake uses it as the cross-compiling emulator; the tests run the programs
# through it too.
# Usage: wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
set -eu
WINEPREFIX=$1
shift
export WINEPREFIX
export WINEARCH=win64
# No "wine32 is missing" line or other chatter on the program's streams; no
# Mono or Gecko installer, and no menu entries written into the home folder.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Parallel tests create the prefix once.
  flock "$WINEPREFIX.lock" sh -c \
    '[ -f "$WINEPREFIX/system.reg" ] || { wineboot -i && wineserver -w; }' \
    </dev/null >/dev/null 2>&1
fi
# The wine server and its services outlive the program; started here with
# their streams closed, they never hold the caller's output pipe open (ctest
# would wait for it). The server stays for 10 seconds after the last program:
# one that shut down while the next program connected would fail that one.
wineserver -p10 </dev/null >/dev/null 2>&1 || true  # fails when one runs already
# Among many programs starting at once (ctest's), one start in some hundreds
# fails ("ShellExecuteEx failed: Internal error"); it is tried again.
wine cmd /c exit 0 </dev/null >/dev/null 2>&1 ||
  { sleep 1 && wine cmd /c exit 0 </dev/null >/dev/null 2>&1; } ||
  { sleep 2 && wine cmd /c exit 0 </dev/null >/dev/null 2>&1; }
exec wine "$@"
