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

# The game's tests run again further down, under AddressSanitizer and UndefinedBehaviorSanitizer.
# Their build needs nothing from the first run's tests, many of which wait on real time (whole
# games, browsers, screenshots): it goes on beside them at the lowest priority, on the cores
# they leave idle.
cmake -S . -B build-sanitize -DMORBLECK_TESTS=ON -DMORBLECK_SANITIZE=ON
setsid nice -n 19 cmake --build build-sanitize --target game_tests morbleck soak_tests app_tests \
  -j "$jobs" >build-sanitize/build.log 2>&1 &
sanitize_build=$!
trap 'kill -- "-$sanitize_build" 2>/dev/null || true' EXIT

ctest --test-dir build --output-on-failure --timeout 300 -j "$jobs"

# The game's tests again, whole games and the random-games soak among them, under
# AddressSanitizer and UndefinedBehaviorSanitizer with leak checking; and the sanitized game
# itself on random keys, on both SDL 1.2 libraries, and in whole games in its real window.
if ! wait "$sanitize_build"; then
  cat build-sanitize/build.log
  echo "The sanitized build failed." >&2
  exit 1
fi
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-sanitize -L 'game|sanitize' --no-tests=error \
  --output-on-failure --timeout 600 -j "$jobs"

echo "All tests passed."
