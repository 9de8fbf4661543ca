#!/usr/bin/env bash
# Builds the game and its screenshot player, plays a scripted landed game and a won one on a
# private Xvfb server, and writes docs/screenshots/*.png. Run it again after changing the art.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/packages.sh
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

cmake -S . -B build -DMORBLECK_TESTS=ON >/dev/null
cmake --build build --target morbleck_screenshots -j "$(nproc)"
# The game reads data/ relative to its working directory.
./build/morbleck_screenshots docs/screenshots
# The player writes plain PNGs; ImageMagick packs them losslessly, without dates, for the
# repository.
mogrify -strip -define png:compression-level=9 docs/screenshots/*.png
