#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
# The display tests run a second time on sdl12-compat, unpacked here, not installed.
unpack_sdl12_compat "$PWD/.cache/sdl12-compat"

# The browser build's tests: Emscripten, the three browser engines, and Puppeteer from npm at
# the versions locked in tests/web/package-lock.json.
install_missing "${WEB_TEST_PACKAGES[@]}"
command -v npm >/dev/null || install_missing npm
npm ci --prefix tests/web --no-audit --no-fund --loglevel=error
# tools/release.sh and its tests, and the arm64 tests: Debian's arm64 libraries, unpacked here.
install_missing "${RELEASE_PACKAGES[@]}"
unpack_arm64_sysroot "$PWD/.cache/arm64-sysroot"
jobs="$(nproc)"

cmake -S . -B build -DMORBLECK_TESTS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure --timeout 300 -j "$jobs"

# The game's tests again, whole games and the random-games soak among them, under
# AddressSanitizer and UndefinedBehaviorSanitizer with leak checking; and the sanitized game
# itself on random keys, on both SDL 1.2 libraries, and in whole games in its real window.
cmake -S . -B build-sanitize -DMORBLECK_TESTS=ON -DMORBLECK_SANITIZE=ON
cmake --build build-sanitize --target game_tests morbleck soak_tests app_tests -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-sanitize -L 'game|sanitize' --no-tests=error \
  --output-on-failure --timeout 600 -j "$jobs"

echo "All tests passed."
