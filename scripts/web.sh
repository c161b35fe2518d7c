#!/bin/sh
# Builds the web page in build-web/ with cmake/wasm32-wasi.cmake (clang for
# wasm32-wasi): the core compiled to WebAssembly with the page's C binding,
# embedded with the style and the scripts into one index.html, which works
# served and opened from disk alike (web/CMakeLists.txt). Installs what is
# missing when run as root; prints the page's folder last.
. "$(dirname "$0")/setup.sh"
install_missing cmake make clang-19 lld-19 libc++-19-dev-wasm32 libc++abi-19-dev-wasm32 \
  libclang-rt-19-dev-wasm32 wasi-libc

# The build's own output goes to standard error: standard output is the folder.
build_preset web >&2

page=build-web/page
echo "web page: $(wc -c < "$page/index.html") bytes" >&2
cd "$page" && pwd
