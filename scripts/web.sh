#!/bin/sh
# Builds the web page: the core compiled to WebAssembly (clang for
# wasm32-wasi) with the page's C binding, embedded with the style and the
# script into one index.html, which works served and opened from disk alike.
# Installs what is missing when run as root; prints the page's folder last.
. "$(dirname "$0")/setup.sh"
install_missing clang-19 lld-19 libc++-19-dev-wasm32 libc++abi-19-dev-wasm32 \
  libclang-rt-19-dev-wasm32 wasi-libc

out=build-web
page=$out/page
mkdir -p "$page"

# The same warnings as every other target, and the core's rules: no
# exceptions. A reactor module: the page calls its exports, it has no main.
clang++-19 --target=wasm32-wasi -std=c++20 -O2 -fno-exceptions \
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror \
  -I. -mexec-model=reactor -Wl,--strip-all \
  web/*.cpp core/*.cpp core/codes/*.cpp core/d64/*.cpp -o "$out/core.wasm"

# index.html with its placeholders filled in; the wasm and the bundled
# example go in as base64, so the page needs no fetch (which a page opened
# from disk cannot do).
fill() {
  while IFS= read -r line; do
    case "$line" in
      @STYLE@) cat web/style.css ;;
      @CORE@) printf 'const kCoreWasmBase64 = "%s";\n' "$(base64 -w0 "$out/core.wasm")" ;;
      @EXAMPLE@) printf 'const kExampleBase64 = "%s";\n' "$(base64 -w0 examples/example.txt)" ;;
      @SCRIPT@) cat web/app.js ;;
      *) printf '%s\n' "$line" ;;
    esac
  done < web/index.html
}
fill > "$page/index.html.new"
mv "$page/index.html.new" "$page/index.html"

echo "web page: $(wc -c < "$page/index.html") bytes" >&2
cd "$page" && pwd
