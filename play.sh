#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it from the repository root.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
install_missing "${BUILD_PACKAGES[@]}"
cmake -S . -B build -DMORBLECK_TESTS=OFF
cmake --build build --target morbleck -j "$(nproc)"
# The game reads data/ relative to its working directory.
exec ./build/morbleck
