# Shared by example.sh and test.sh: installs what a fresh Debian machine lacks
# and builds the project into build/. Sourced, not run.
set -eu
cd "$(dirname "$0")/.."

packages="cmake make g++ clang libclang-rt-dev libgtest-dev libbenchmark-dev tmux dpkg-dev groff-base man-db"
missing=""
for package in $packages; do
  dpkg -s "$package" >/dev/null 2>&1 || missing="$missing $package"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
  else
    echo "Missing packages:$missing"
    echo "Install them with:  sudo apt-get update && sudo apt-get install -y$missing"
    exit 1
  fi
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"
