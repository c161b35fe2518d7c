# Shared by the set-up scripts, sourced, not run: moves to the repository root
# and defines install_missing and the build helpers. Builds use
# CMAKE_BUILD_PARALLEL_LEVEL jobs if it is set, else one per processor.
set -eu
cd "$(dirname "$0")/.."
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
# The logs of the test command's suites, and of package installs.
logs=build/test-logs

# apt_get ARGUMENT...: apt-get, waiting up to two minutes for the package
# system's locks while another apt-get or dpkg (an unattended upgrade, a
# second script) holds them. DPkg::Lock::Timeout covers the dpkg lock only,
# so a run that stopped at a lock of the package lists or the download cache
# is tried again.
apt_get() {
  apt_deadline=$(($(date +%s) + 120))
  apt_attempt=$(mktemp)
  apt_waiting=no
  while :; do
    if DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=120 "$@" \
        > "$apt_attempt" 2>&1; then
      cat "$apt_attempt" && rm -f "$apt_attempt" && return 0
    fi
    cat "$apt_attempt"
    if ! grep -q 'Could not get lock' "$apt_attempt" || [ "$(date +%s)" -ge "$apt_deadline" ]
    then
      rm -f "$apt_attempt"
      return 1
    fi
    [ "$apt_waiting" = yes ] || echo "waiting for the package system's lock" >&2
    apt_waiting=yes
    sleep 5
  done
}

# install_missing PACKAGE...: installs with apt-get whichever of the Debian
# packages is not installed when run as root; otherwise names the command to
# run and stops. It writes one line to standard error, apt-get's own output
# goes to build/test-logs/packages.log (its end is shown when it fails): the
# standard output of some scripts is read by others. The package lists are
# updated at most once: after an update, BASPACK_APT_UPDATED is set, and the
# scripts started from then on (test.sh starts the others) skip it too.
install_missing() {
  missing=""
  for package in "$@"; do
    dpkg-query -W -f '${Status}' "$package" 2>/dev/null | grep -q ' installed$' \
      || missing="$missing $package"
  done
  [ -n "$missing" ] || return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages:$missing" >&2
    echo "Install them with:  sudo apt-get update && sudo apt-get install -y$missing" >&2
    exit 1
  fi
  mkdir -p "$logs"
  echo "installing$missing (log: $logs/packages.log)" >&2
  if { [ -n "${BASPACK_APT_UPDATED:-}" ] || apt_get update; } >> "$logs/packages.log" &&
      apt_get install -y --no-install-recommends $missing >> "$logs/packages.log"; then
    BASPACK_APT_UPDATED=1
    export BASPACK_APT_UPDATED
  else
    tail -n 20 "$logs/packages.log" >&2
    echo "could not install$missing" >&2
    exit 1
  fi
}

# build_preset PRESET [CMAKE_OPTION...] [-- TARGET...]: configures the tree
# of PRESET (CMakePresets.json, at the root) as the preset says, with the
# options given added (none has a space), and builds the targets, all of them
# when none is named. Every script that builds in a tree configures it with
# that tree's preset, so that no script leaves an option behind for another:
# build/ is the preset release's, with the tests and the benchmarks, whether
# the example command, the test command or the page's tests built it last.
build_preset() {
  build_preset_name=$1
  shift
  build_options=""
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    build_options="$build_options $1"
    shift
  done
  [ $# -eq 0 ] || shift
  cmake --preset "$build_preset_name" $build_options > /dev/null &&
    cmake --build --preset "$build_preset_name" -j "$jobs" ${1+--target "$@"}
}
