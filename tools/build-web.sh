#!/usr/bin/env bash
# Builds the browser version of the game with Emscripten: morbleck.html, .js, .wasm and .data
# in the build directory given (build-web by default). Used by serve-web.sh and by the tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${1:-$root/build-web}"
# Debian's emcc runs its JavaScript tools with Node, which does not look in Debian's own
# module folder by itself.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
emcmake cmake -S "$root" -B "$build_dir"
cmake --build "$build_dir" -j "$(nproc)"
