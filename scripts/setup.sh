# Shared by the set-up scripts, sourced, not run: moves to the repository root
# and defines install_missing. Builds use CMAKE_BUILD_PARALLEL_LEVEL jobs if
# it is set, else one per processor.
set -eu
cd "$(dirname "$0")/.."
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# install_missing PACKAGE...: installs with apt-get whichever of the Debian
# packages is not installed when run as root; otherwise names the command to
# run and stops. It writes only to standard error: the standard output of
# some scripts is read by others. The package lists are updated at most once:
# after an update, BASPACK_APT_UPDATED is set, and the scripts started from
# then on (test.sh starts the others) skip it too.
install_missing() {
  missing=""
  for package in "$@"; do
    dpkg-query -W -f '${Status}' "$package" 2>/dev/null | grep -q ' installed$' \
      || missing="$missing $package"
  done
  [ -n "$missing" ] || return 0
  if [ "$(id -u)" -eq 0 ]; then
    if [ -z "${BASPACK_APT_UPDATED:-}" ]; then
      apt-get update >&2
      BASPACK_APT_UPDATED=1
      export BASPACK_APT_UPDATED
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing >&2
  else
    echo "Missing packages:$missing" >&2
    echo "Install them with:  sudo apt-get update && sudo apt-get install -y$missing" >&2
    exit 1
  fi
}
