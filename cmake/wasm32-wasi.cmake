# The web page's build: the core for WebAssembly (wasm32-wasi) with Debian's
# clang 19, lld 19 and the WASI C and C++ libraries, which install under
# /usr as a multiarch tree that clang finds by itself. Configured so, the
# project builds the core and the page alone.
#   cmake --preset web   (build-web/, CMakePresets.json)
# CMake knows no WASI system; Generic means no shared libraries and no host
# assumptions, which is what a module needs.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# clang links with wasm-ld-19 (lld 19); the archiver may be any: the host's
# ar keeps a library's wasm objects as they are, and wasm-ld reads them.

